// How outside texts show: emoji in colour, and names whose direction controls would turn the
// rest of their line around.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startHarness } from "./harness.mjs";
import { GUILD, gameData, openSignedIn, splashGone } from "./dashboard-flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

const OVERRIDE = "\u202e";

describe("outside texts", () => {
  it("draws emoji in colour with the page's own font stack", async () => {
    const app = await h.newApp();
    try {
      const page = await app.openMain();
      await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
      const coloured = await page.evaluate(async () => {
        await document.fonts.ready;
        const canvas = document.createElement("canvas");
        canvas.width = 64;
        canvas.height = 64;
        const context = canvas.getContext("2d");
        context.font = `40px ${getComputedStyle(document.body).fontFamily}`;
        context.fillStyle = "#000";
        context.fillText("🚓", 4, 48);
        const pixels = context.getImageData(0, 0, 64, 64).data;
        let count = 0;
        for (let i = 0; i < pixels.length; i += 4) {
          const [r, g, b, a] = [pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]];
          if (a > 0 && Math.max(r, g, b) - Math.min(r, g, b) > 40) count += 1;
        }
        return count;
      });
      assert.ok(coloured > 50, `the emoji has colour (${coloured} coloured pixels), not an empty box`);
    } finally {
      await app.close();
    }
  });

  it("shows names without their direction controls, isolated from the text around them", async () => {
    const app = await h.newApp();
    try {
      const data = gameData();
      const now = Math.floor(Date.now() / 1000);
      data.snapshot.joinLogs = [{ at: now - 10, player: { username: `Mal${OVERRIDE}lory`, id: 2099 }, joined: true }];
      data.members["320000000000000002"].displayName = `Dana${OVERRIDE} RP`;
      const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: data } });
      await page.getByRole("region", { name: "Your Shift" }).waitFor();
      await splashGone(page);
      const activity = page.getByRole("region", { name: "Live activity" });
      const entry = activity.locator("li").filter({ hasText: "joined the server" });
      await entry.waitFor();
      const text = await entry.innerText();
      assert.ok(text.includes("Mallory joined the server"), text);
      assert.equal(await entry.locator("bdi", { hasText: "Mallory" }).count(), 1, "the name is isolated");
      const logs = page.getByRole("region", { name: "Punishment Logs" });
      await logs.getByText("Dana RP").first().waitFor();
      const shown = await page.evaluate((override) => document.body.innerText.includes(override), OVERRIDE);
      assert.equal(shown, false, "no direction override is left on screen");
    } finally {
      await app.close();
    }
  });
});
