import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { artifactsDir, eventually, startHarness } from "./harness.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

async function withPanel(run) {
  const app = await h.newApp({ viewport: { width: 220, height: 88 } });
  try {
    app.native.reply("resize_panel", (args, label) => {
      const page = app.native.pages.get(label);
      void page?.setViewportSize({ width: 220, height: Math.min(560, args.height) }).catch(() => undefined);
      return null;
    });
    const page = await app.openPanel();
    await page.getByRole("menuitem", { name: "Open Tavrin" }).waitFor();
    await run(app, page);
  } finally {
    await app.close();
  }
}

const heights = (app) => app.native.callsOf("resize_panel").map((call) => call.args.height);

describe("tray panel", () => {
  it("reports 88 at once for the two items; saved as a screenshot", async () => {
    await withPanel(async (app, page) => {
      await eventually(() => heights(app).length > 0, { message: "the first report" });
      assert.deepEqual(heights(app), [88]);
      const box = await page.getByRole("navigation", { name: "Tavrin" }).boundingBox();
      assert.deepEqual([box.x, box.y, box.width, box.height], [10, 10, 200, 68]);
      await page.getByRole("menuitem", { name: "Quit" }).hover();
      await page.waitForTimeout(300);
      await page.screenshot({ path: join(artifactsDir, "panel.png"), omitBackground: true });
      assert.deepEqual(heights(app), [88], "no report without a size change");
    });
  });

  it("closes on Escape, opens the main window and quits", async () => {
    await withPanel(async (app, page) => {
      await page.keyboard.press("Escape");
      await eventually(() => app.native.callsOf("hide_panel").length === 1, { message: "Escape to hide the panel" });

      await page.getByRole("menuitem", { name: "Open Tavrin" }).click();
      await eventually(() => app.native.callsOf("show_main").length === 1, { message: "the main window" });
      const order = app.native.calls
        .filter((call) => call.cmd === "hide_panel" || call.cmd === "show_main")
        .map((call) => call.cmd);
      assert.deepEqual(order, ["hide_panel", "hide_panel", "show_main"]);

      await page.getByRole("menuitem", { name: "Quit" }).click();
      await eventually(() => app.native.callsOf("quit_app").length === 1, { message: "quit" });
    });
  });

  it("follows taller content up to 560, frame by frame", async () => {
    await withPanel(async (app, page) => {
      await eventually(() => heights(app).length === 1, { message: "the first report" });
      await page.evaluate(() => {
        const menu = document.querySelector("[role='menu']");
        menu.style.height = "900px";
      });
      await eventually(() => heights(app).at(-1) === 580, { message: "the clamped height" });
      const seen = heights(app);
      assert.ok(seen.length > 2, `the window follows the animation (${seen.join(", ")})`);
      for (let i = 1; i < seen.length; i += 1) assert.notEqual(seen[i], seen[i - 1]);
      const box = await page.getByRole("navigation", { name: "Tavrin" }).boundingBox();
      assert.equal(Math.round(box.height), 560);
    });
  });

  it("logs a failed command under ipc and keeps the menu", async () => {
    await withPanel(async (app, page) => {
      app.native.rejectWith("quit_app", "Something went wrong. Try again. (E_RUNTIME)");
      await page.getByRole("menuitem", { name: "Quit" }).click();
      await eventually(
        () => app.native.logLines("panel").includes("[ipc] quit_app: Something went wrong. Try again. (E_RUNTIME)"),
        { message: "the ipc line" },
      );
      await page.getByRole("menuitem", { name: "Open Tavrin" }).waitFor();
    });
  });
});
