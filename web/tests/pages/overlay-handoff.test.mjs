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
});
