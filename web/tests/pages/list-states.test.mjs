// Every list ends its loading state: a failed first load shows the list's error in place of
// the loading rows, and never leaves them standing under it.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, startHarness } from "./harness.mjs";
import { GUILD, gameData, openSignedIn, shot, splashGone } from "./dashboard-flows.mjs";
import { captureStage, openOverlay } from "./overlay-fixture.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

const DOWN = "The service is down for maintenance.";
const RUNTIME = "Something went wrong. Try again. (E_RUNTIME)";
const LOADING_ROWS = "[aria-label^='Loading']";

/** Makes every call of `path` fail with the maintenance error while the test runs. */
const failAlways = (method, path) =>
  h.control("queue", {
    method,
    path,
    times: 1_000,
    status: 503,
    body: {
      error: "Service Unavailable",
      detail: DOWN,
      code: "MAINTENANCE",
      issues: null,
      requestId: null,
      timestamp: new Date().toISOString(),
    },
  });

async function assertErrorReplacesLoading(scope, errorTitle, errorText) {
  await scope.getByText(errorTitle, { exact: true }).waitFor();
  if (errorText) await scope.getByText(errorText, { exact: true }).first().waitFor();
  assert.equal(await scope.locator(LOADING_ROWS).count(), 0, "no loading rows under the error");
  assert.equal(await scope.getByText(/^Loading/).count(), 0, "no loading text beside the error");
}

// The lists of the Mod Panel, its player card and the activity pages, all failing at once.
const MAIN_PAGE_LISTS = [
  {
    name: "On Duty",
    scope: (page) => page.getByRole("region", { name: "On Duty" }),
    title: "Shifts aren't available",
    text: DOWN,
  },
  {
    name: "Players",
    scope: (page) => page.getByRole("region", { name: "Players" }),
    title: "The game server is not answering",
    text: DOWN,
  },
  {
    name: "Live activity",
    scope: (page) => page.getByRole("region", { name: "Live activity" }),
    title: "No live game feed",
    text: DOWN,
  },
  {
    name: "Punishment Logs",
    scope: (page) => page.getByRole("region", { name: "Punishment Logs" }),
    title: "Punishments aren't available",
    text: null,
  },
  {
    name: "player card records",
    scope: (page) => page.getByRole("dialog", { name: "Kestrel_Nine record" }),
    title: DOWN,
    text: null,
    open: (app) => app.native.deliver("main", "jix://open-player", { username: "Kestrel_Nine", id: 2001 }),
  },
  { name: "History", settings: "History", title: "History couldn't be read", text: RUNTIME },
  { name: "Logs", settings: "Logs", title: "The log couldn't be read", text: RUNTIME },
];

describe("list states", () => {
  it("Your Servers shows its error without loading rows when the first load fails with nothing cached", async () => {
    const app = await h.newApp();
    try {
      await failAlways("GET", "/v1/oauth/servers");
      const page = await openSignedIn(h, app);
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await page.getByRole("alert").getByText(DOWN).waitFor();
      assert.equal(await page.locator(LOADING_ROWS).count(), 0);
      await shot(page, "your-servers-failed");
    } finally {
      await app.close();
    }
  });

  it("every list of the main page shows its error in place of its loading rows", async (t) => {
    const app = await h.newApp();
    try {
      for (const path of ["shifts/active", "erlc/snapshot", "punishments"])
        await failAlways("GET", `/v1/servers/${GUILD}/${path}`);
      app.native.rejectWith("history", RUNTIME);
      app.native.rejectWith("diagnostic_log", RUNTIME);
      const page = await openSignedIn(h, app, {
        guildId: GUILD,
        guilds: { [GUILD]: { ...gameData(), punishmentTypes: [] } },
      });
      await page.getByRole("region", { name: "Your Shift" }).waitFor();
      await splashGone(page);
      for (const list of MAIN_PAGE_LISTS.filter((entry) => !entry.settings)) {
        await t.test(list.name, async () => {
          await list.open?.(app);
          await assertErrorReplacesLoading(list.scope(page), list.title, list.text);
        });
      }
      await shot(page, "mod-panel-failed");

      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: "Account" }).click();
      await page.getByRole("menuitem", { name: "Settings" }).click();
      const nav = page.getByRole("navigation", { name: "Settings" });
      for (const list of MAIN_PAGE_LISTS.filter((entry) => entry.settings)) {
        await t.test(list.name, async () => {
          await nav.getByRole("button", { name: list.settings, exact: true }).click();
          await page.getByRole("heading", { name: list.settings, exact: true }).waitFor();
          await assertErrorReplacesLoading(page.locator("main"), list.title, list.text);
        });
      }
      await t.test("custom alerts of a server without punishment types", async () => {
        await nav.getByRole("button", { name: "Alerts", exact: true }).click();
        await page.getByText("Your server has no punishment types.").waitFor();
      });
    } finally {
      await app.close();
    }
  });

  it("the overlay's logs panel shows the error in place of its loading bars", async () => {
    const overlay = await openOverlay(h);
    try {
      await failAlways("GET", `/v1/servers/${GUILD}/punishments`);
      const { page } = overlay;
      await overlay.stage(captureStage());
      await page.getByRole("region", { name: "Capture" }).getByTitle("Copy username").waitFor();
      await page.keyboard.press("l");
      const logs = page.getByRole("region", { name: "Logs" });
      await logs.getByText("Logs for PlayerOne_23").waitFor();
      await eventually(async () => (await logs.getByText(DOWN).count()) === 1, {
        message: "the error in the logs panel",
      });
      assert.equal(await logs.locator(LOADING_ROWS).count(), 0);
    } finally {
      await overlay.app.close();
    }
  });
});
