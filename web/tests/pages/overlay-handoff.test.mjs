import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, startHarness } from "./harness.mjs";
import { GUILD, gameData, openSignedIn, splashGone } from "./dashboard-flows.mjs";
import { captureStage } from "./overlay-fixture.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

describe("overlay to main window", () => {
  it("Open in Tavrin opens the captured player's card in the Mod Panel", async () => {
    const app = await h.newApp();
    try {
      const main = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
      await main.getByRole("region", { name: "Your Shift" }).waitFor();
      await splashGone(main);
      app.native.reply(
        "overlay_state",
        captureStage("PlayerOne_23", { id: 1234567, name: "PlayerOne_23", avatarUrl: null }),
      );
      app.native.reply("concealed", false);
      const overlay = await app.openOverlay();
      await overlay.getByRole("button", { name: "Open in Tavrin" }).click();
      await eventually(() => app.native.callsOf("show_main").length === 1, { message: "show_main" });
      await main.getByRole("dialog", { name: "PlayerOne_23 record" }).waitFor();
      assert.equal(app.native.callsOf("show_main")[0].label, "overlay");
    } finally {
      await app.close();
    }
  });
  it("a punishment logged from the overlay reaches the main window's inbox, even with the form closed", async () => {
    const app = await h.newApp();
    try {
      const main = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
      await main.getByRole("region", { name: "Your Shift" }).waitFor();
      await splashGone(main);
      app.native.reply("overlay_state", captureStage());
      app.native.reply("concealed", false);
      const overlay = await app.openOverlay();
      await overlay.getByTitle("Copy username").waitFor();
      const inbox = () => main.evaluate(() => JSON.parse(localStorage.getItem("jix.notifications") ?? "[]"));
      const punishments = async () => (await inbox()).filter((entry) => entry.meta === "Punishment");

      // Sent, then Escape before the answer: the form closes, the punishment is still logged.
      await overlay.keyboard.press("p");
      const create = overlay.getByRole("region", { name: "Create Log" });
      await create.waitFor();
      await overlay.keyboard.press("1");
      const reason = create.getByPlaceholder("Enter reason…");
      await reason.fill("Speeding past the station");
      await h.control("queue", { method: "POST", path: `/v1/servers/${GUILD}/punishments`, hold: "create" });
      await reason.press("Enter");
      app.native.deliver("overlay", "jix://close-panels", null);
      await eventually(async () => (await create.count()) === 0, { message: "the form to close" });
      await h.control("release", { name: "create" });
      await eventually(async () => (await punishments()).length === 1, { message: "the outcome in the inbox" });
      const [logged] = await punishments();
      assert.equal(logged.kind, "done");
      assert.match(logged.title, / logged for PlayerOne_23$/);
      assert.equal(logged.body, "Speeding past the station");
      assert.ok(logged.source, "the server is named");
      await main.getByText(logged.title).waitFor();
      await overlay.waitForTimeout(200);
      assert.equal(await overlay.getByRole("region", { name: "Logs" }).count(), 0, "no panel opens by itself");
    } finally {
      await app.close();
    }
  });
});
