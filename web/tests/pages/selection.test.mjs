// Text the screens offer for copying can be selected; everything else cannot.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startHarness } from "./harness.mjs";
import { GUILD, gameData, openSignedIn, splashGone } from "./dashboard-flows.mjs";
import { captureStage, openOverlay } from "./overlay-fixture.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

/** What a triple click on the element selects, as text. */
async function selectionAfterTripleClick(page, locator) {
  await page.evaluate(() => getSelection()?.removeAllRanges());
  await locator.click({ clickCount: 3 });
  return page.evaluate(() => (getSelection()?.toString() ?? "").trim());
}

const logs = (page) => page.getByRole("region", { name: "Punishment Logs" });

// In the order they are tried on one main page; `text` null means nothing may be selected.
const MAIN_PAGE_TEXTS = [
  {
    name: "a punishment reason in the logs",
    find: (page) => logs(page).getByText("Exploiting: flying cars through the map"),
    text: "Exploiting: flying cars through the map",
  },
  { name: "a Roblox id in the logs", find: (page) => logs(page).getByText("1003", { exact: true }), text: "1003" },
  {
    name: "a moderator's name in the logs",
    find: (page) => logs(page).getByText("Dana", { exact: true }).first(),
    text: null,
  },
  { name: "a card's title", find: (page) => page.getByRole("heading", { name: "Punishment Logs" }), text: null },
  {
    name: "a punishment reason in the player card",
    open: (app) => app.native.deliver("main", "jix://open-player", { username: "EmberFox", id: 2003 }),
    find: (page) => page.getByRole("dialog", { name: "EmberFox record" }).getByText("Fail RP at the bank"),
    text: "Fail RP at the bank",
  },
  {
    name: "a line of the Logs page",
    settings: "Logs",
    find: (page) => page.getByText("Your servers couldn't be loaded: Jix could not be reached"),
    text: "Your servers couldn't be loaded: Jix could not be reached",
  },
  {
    name: "the Logs page's title",
    settings: "Logs",
    find: (page) => page.getByRole("heading", { name: "Logs", exact: true }),
    text: null,
  },
];

describe("text selection", () => {
  it("selects the texts offered for copying and nothing else", async (t) => {
    const app = await h.newApp();
    try {
      app.desktop.log = [
        {
          at: Date.now() - 60_000,
          level: "WARN",
          target: "notice",
          message: "Your servers couldn't be loaded: Jix could not be reached",
        },
      ];
      const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
      await logs(page).getByText("GhostRider").first().waitFor();
      await splashGone(page);
      let settingsOpen = false;
      for (const entry of MAIN_PAGE_TEXTS) {
        await t.test(entry.name, async () => {
          if (entry.settings && !settingsOpen) {
            await page.keyboard.press("Escape");
            await page.getByRole("button", { name: "Account" }).click();
            await page.getByRole("menuitem", { name: "Settings" }).click();
            await page
              .getByRole("navigation", { name: "Settings" })
              .getByRole("button", { name: entry.settings, exact: true })
              .click();
            settingsOpen = true;
          }
          await entry.open?.(app);
          const element = entry.find(page);
          await element.waitFor();
          const selected = await selectionAfterTripleClick(page, element);
          if (entry.text === null) assert.equal(selected, "");
          else assert.ok(selected.includes(entry.text), `selected ${JSON.stringify(selected)}`);
        });
      }

      await t.test("the crash screen's message", async () => {
        // A snapshot the Keybinds page cannot read (the next poll brings it) fails its rendering.
        app.desktop.keybinds = { capture: null, global: [] };
        await page
          .getByRole("navigation", { name: "Settings" })
          .getByRole("button", { name: "Keybinds", exact: true })
          .click();
        await page.getByText("Something broke.").waitFor();
        const message = page.locator("pre");
        assert.match(await selectionAfterTripleClick(page, message), /null/);
        assert.equal(await selectionAfterTripleClick(page, page.getByText("Something broke.")), "");
      });
    } finally {
      await app.close();
    }
  });

  it("selects a punishment reason in the overlay's logs panel", async () => {
    const overlay = await openOverlay(h, { currentState: captureStage() });
    try {
      const { page } = overlay;
      await page.getByRole("region", { name: "Capture" }).getByTitle("Copy username").waitFor();
      await page.keyboard.press("l");
      const reason = page.getByRole("region", { name: "Logs" }).getByText("Random deathmatch at the gas station");
      await reason.waitFor();
      assert.equal(await selectionAfterTripleClick(page, reason), "Random deathmatch at the gas station");
      assert.equal(await selectionAfterTripleClick(page, page.getByText("Logs for PlayerOne_23")), "");
    } finally {
      await overlay.app.close();
    }
  });
});
