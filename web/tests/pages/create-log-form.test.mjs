// The Create New Log form as a moderator types into it in a hurry: the player suggestions
// and keys typed just before a click.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, startHarness } from "./harness.mjs";
import { GUILD, gameData, openSignedIn, shot, splashGone } from "./dashboard-flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

async function openForm() {
  const app = await h.newApp({ viewport: { width: 1280, height: 800 } });
  const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
  const form = page.getByRole("region", { name: "Create New Log" });
  await form.waitFor();
  await splashGone(page);
  await page.getByRole("heading", { name: "5 players in game" }).waitFor();
  return { app, page, form };
}

const createdReasons = async () =>
  (await h.requests((r) => r.method === "POST" && r.path === `/v1/servers/${GUILD}/punishments`)).map(
    (r) => JSON.parse(r.body).reason,
  );

describe("Create New Log", () => {
  it("suggests players in a list of its own that only a deliberate pick takes; saved as a screenshot", async () => {
    const { app, page, form } = await openForm();
    try {
      const username = form.getByRole("combobox", { name: "Roblox Username" });
      const reason = form.getByRole("textbox", { name: "Reason" });
      const suggestions = page.getByRole("listbox", { name: "Players in game" });
      assert.equal(await page.locator("datalist").count(), 0, "no list of the web engine's own");
      assert.equal(await username.getAttribute("autocomplete"), "off");
      assert.equal(await reason.getAttribute("autocomplete"), "off");

      await username.click();
      await page.keyboard.type("Road");
      await suggestions.getByRole("option", { name: "RoadRunner88" }).waitFor();
      await shot(page, "create-log-suggestions");
      // A click beside the list closes it and leaves the text as typed.
      await reason.click();
      await suggestions.waitFor({ state: "detached" });
      assert.equal(await username.inputValue(), "Road");

      // Escape closes it too, without a pick; a key typed after it opens it again.
      await username.click();
      await page.keyboard.press("End");
      await page.keyboard.press("Backspace");
      await suggestions.waitFor();
      await page.keyboard.press("Escape");
      await suggestions.waitFor({ state: "detached" });
      assert.equal(await username.inputValue(), "Roa");
      // Enter without choosing with the arrows picks nothing.
      await page.keyboard.type("d");
      await suggestions.waitFor();
      await page.keyboard.press("Enter");
      assert.equal(await username.inputValue(), "Road");

      // The arrows and Enter pick; so does a click.
      await username.fill("");
      await page.keyboard.type("kes");
      await suggestions.getByRole("option", { name: "Kestrel_Nine" }).waitFor();
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      assert.equal(await username.inputValue(), "Kestrel_Nine");
      await suggestions.waitFor({ state: "detached" });
      await username.fill("");
      await page.keyboard.type("ember");
      await suggestions.getByRole("option", { name: "EmberFox" }).click();
      assert.equal(await username.inputValue(), "EmberFox");
      await eventually(
        async () => (await page.evaluate(() => document.activeElement?.getAttribute("role"))) === "combobox",
        {
          message: "the field to keep the focus",
        },
      );
    } finally {
      await app.close();
    }
  });

  it("logs 20 reasons typed fast and sent with a click at once, each exactly as typed", async () => {
    const { app, page, form } = await openForm();
    try {
      const username = form.getByRole("combobox", { name: "Roblox Username" });
      const reason = form.getByRole("textbox", { name: "Reason" });
      const button = form.getByRole("button", { name: "Log Warning" });
      const typed = [];
      for (let attempt = 1; attempt <= 20; attempt += 1) {
        const text = `Attempt ${attempt} reason typed fast: RDM`;
        typed.push(text);
        await username.click();
        await page.keyboard.type("RoadRunner88");
        await reason.click({ noWaitAfter: true });
        await page.keyboard.type(text);
        await button.click({ noWaitAfter: true });
        await eventually(async () => (await createdReasons()).length === attempt, { message: `log ${attempt}` });
        await eventually(async () => (await reason.inputValue()) === "", { message: "the form to clear" });
      }
      assert.deepEqual(await createdReasons(), typed);
      const usernames = (
        await h.requests((r) => r.method === "POST" && r.path === `/v1/servers/${GUILD}/punishments`)
      ).map((r) => JSON.parse(r.body).username);
      assert.deepEqual(new Set(usernames), new Set(["RoadRunner88"]));
    } finally {
      await app.close();
    }
  });
});
