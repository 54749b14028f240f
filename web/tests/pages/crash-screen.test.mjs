import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, startHarness } from "./harness.mjs";
import { openSignedIn, shot, splashGone } from "./dashboard-flows.mjs";
import { layoutProblems } from "./layout-check.mjs";
import { unbroken } from "./long-content.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

describe("crash screen", () => {
  it("keeps the title bar, so the window can still be moved, minimised, maximised and closed", async () => {
    const app = await h.newApp();
    try {
      const page = await openSignedIn(h, app);
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await splashGone(page);
      const message = `Cannot read properties of undefined (reading '${unbroken("players", 160)}')`;
      await page.evaluate((text) => window.__tavrinTest.crash(text), message);
      await page.getByRole("heading", { name: "Something broke." }).waitFor();
      await page.getByText(message).waitFor();
      await shot(page, "crash-screen");
      assert.deepEqual(await layoutProblems(page, { columns: "body" }), []);

      const bar = page.locator("header").first();
      const box = await bar.boundingBox();
      await page.mouse.click(box.x + 300, box.y + 24);
      for (const [button, command] of [
        ["Minimize", "plugin:window|minimize"],
        ["Maximize", "plugin:window|toggle_maximize"],
        ["Close", "plugin:window|close"],
      ]) {
        await bar.getByRole("button", { name: button }).click();
        await eventually(() => app.native.callsOf(command).length === 1, { message: `${button} to call ${command}` });
      }
      assert.equal(app.native.callsOf("plugin:window|start_dragging").length, 1, "the empty bar drags the window");
    } finally {
      await app.close();
    }
  });
});
