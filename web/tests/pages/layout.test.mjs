import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startHarness } from "./harness.mjs";
import { GUILD, openSignedIn, shot, splashGone } from "./dashboard-flows.mjs";
import { layoutProblems } from "./layout-check.mjs";
import { LONG_SERVERS, LONG_USER, NAME_80, longGameData } from "./long-content.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

const VIEWPORTS = [
  { width: 1280, height: 800 },
  { width: 960, height: 660 },
];
const FORM_CONTROLS = "section[aria-label='Create New Log'] :is(input, textarea, button)";

function assertNoProblems(problems, where) {
  assert.deepEqual(problems, [], `${where}:\n  ${problems.join("\n  ")}`);
}

describe("layout with long content", () => {
  it("keeps every Mod Panel column its width at 1280 x 800 and 960 x 660", async () => {
    const app = await h.newApp({ viewport: VIEWPORTS[0] });
    try {
      await h.control("seed", { user: LONG_USER });
      const page = await openSignedIn(h, app, { guildId: GUILD, servers: LONG_SERVERS, guilds: { [GUILD]: longGameData() } });
      await page.getByRole("region", { name: "Your Shift" }).waitFor();
      await splashGone(page);
      await page.getByRole("region", { name: "Punishment Logs" }).getByRole("button", { name: "Load More" }).waitFor();
      await page.getByRole("region", { name: "Live activity" }).getByText(":pm", { exact: false }).first().waitFor();
      await page.getByRole("region", { name: "On Duty" }).locator("li").first().waitFor();
      for (const viewport of VIEWPORTS) {
        await page.setViewportSize(viewport);
        await shot(page, `mod-panel-long-${viewport.width}x${viewport.height}`);
        assertNoProblems(await layoutProblems(page, { controls: FORM_CONTROLS }), `Mod Panel at ${viewport.width} x ${viewport.height}`);
      }
      await page.getByRole("region", { name: "Players" }).getByRole("button", { name: new RegExp(NAME_80) }).first().click();
      await page.getByRole("dialog", { name: `${NAME_80} record` }).getByRole("button", { name: "Log Punishment" }).click();
      await shot(page, "mod-panel-long-player-card");
      assertNoProblems(await layoutProblems(page, { columns: "[role='dialog']" }), "the player card");
    } finally {
      await app.close();
    }
  });
});
