import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { historyEntry } from "./fake-desktop.mjs";
import { eventually, startHarness } from "./harness.mjs";
import { openSignedIn, shot, splashGone } from "./dashboard-flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

async function openActivity(app, label, prepare) {
  prepare?.(app);
  const page = await openSignedIn(h, app);
  await page.getByRole("heading", { name: "Your Servers" }).waitFor();
  await splashGone(page);
  await page.getByRole("button", { name: "Account" }).click();
  await page.getByRole("menuitem", { name: "Settings" }).click();
  await page.getByRole("navigation", { name: "Settings" }).getByRole("button", { name: label, exact: true }).click();
  await page.getByRole("heading", { name: label, exact: true }).waitFor();
  return page;
}

const now = Math.floor(Date.now() / 1000);
const tricky = [
  historyEntry("Kestrel_Nine", {
    displayName: 'The "Nine"',
    userId: 7001,
    verified: true,
    hasVerifiedBadge: true,
    captures: 4,
    lastSeen: now - 60,
    created: "2019-04-02T00:00:00Z",
    avatarUrl: null,
  }),
  historyEntry("Comma_Guy", { displayName: "Doe, Jane", userId: 7002, verified: true, lastSeen: now - 600 }),
  historyEntry("LineBreak", { displayName: "two\nlines", lastSeen: now - 3_600 }),
  historyEntry("FormulaFan", {
    displayName: '=HYPERLINK("x")',
    isBanned: true,
    verified: true,
    userId: 7004,
    lastSeen: now - 86_400,
  }),
];

describe("activity pages", () => {
  it("copies the selected captures as CSV with quotes, commas and line breaks", async () => {
    const app = await h.newApp();
    try {
      const page = await openActivity(app, "History", (a) => (a.desktop.history = tricky));
      const list = page.getByRole("listbox", { name: "Captures" });
      await list.getByText("Doe, Jane").waitFor();
      await page.getByText("4 captures").waitFor();
      await list.focus();
      await page.keyboard.press("Control+a");
      await page.getByText("4 selected").waitFor();
      await shot(page, "activity-history-selected");
      await page.getByRole("button", { name: "Copy as" }).click();
      await page.getByRole("menuitem", { name: "CSV" }).click();
      await eventually(() => app.native.copied.length === 1, { message: "the copy" });
      assert.equal(
        app.native.copied[0],
        [
          "username,display_name,user_id,verified,terminated,captures,first_seen,last_seen",
          `Kestrel_Nine,"The ""Nine""",7001,true,false,4,1765000000,${now - 60}`,
          `Comma_Guy,"Doe, Jane",7002,true,false,1,1765000000,${now - 600}`,
          `LineBreak,"two\nlines",,false,false,1,1765000000,${now - 3_600}`,
          `FormulaFan,"'=HYPERLINK(""x"")",7004,true,true,1,1765000000,${now - 86_400}`,
        ].join("\n"),
      );
    } finally {
      await app.close();
    }
  });

  it("selects only what the search shows, forgets and clears", async () => {
    const app = await h.newApp();
    try {
      const entries = Array.from({ length: 10 }, (_, index) =>
        historyEntry(index < 3 ? `Alpha${index}` : `Bravo${index}`, { lastSeen: now - index * 60 }),
      );
      const page = await openActivity(app, "History", (a) => (a.desktop.history = entries));
      await page.getByPlaceholder("Search captures").fill("alpha");
      await page.getByText("Showing 3 of 10").waitFor();
      await page.getByRole("listbox", { name: "Captures" }).focus();
      await page.keyboard.press("Control+a");
      await page.getByText("3 selected").waitFor();
      await page.getByRole("button", { name: "Forget", exact: true }).click();
      await page.getByText("Nothing matches").waitFor();
      await page.getByPlaceholder("Search captures").press("Escape");
      await page.getByText("7 captures").waitFor();
      await page.getByRole("button", { name: "Clear", exact: true }).click();
      await page.getByText("No captures yet").waitFor();
      assert.equal(app.desktop.history.length, 0);
    } finally {
      await app.close();
    }
  });

  it("says so when a forget or a clear could not be saved, and keeps the list", async () => {
    const app = await h.newApp();
    try {
      const entries = [historyEntry("Alpha1", { lastSeen: now - 60 }), historyEntry("Bravo2", { lastSeen: now - 120 })];
      const page = await openActivity(app, "History", (a) => {
        a.desktop.history = entries;
        a.desktop.failHistory = "Something went wrong. Try again. (E_RUNTIME)";
      });
      await page.getByText("2 captures").waitFor();
      await page.getByRole("button", { name: "Clear", exact: true }).click();
      await page.getByText("History couldn't be saved").first().waitFor();
      await page.getByRole("button", { name: "Forget Alpha1" }).click();
      await eventually(async () => (await page.getByText("History couldn't be saved").count()) >= 1, {
        message: "the toast",
      });
      await page.getByText("2 captures").waitFor();
      assert.equal(app.desktop.history.length, 2);
    } finally {
      await app.close();
    }
  });

  it("shows the selection bar whole below the title bar after Ctrl+A far down the list", async () => {
    const app = await h.newApp();
    try {
      const entries = Array.from({ length: 40 }, (_, index) =>
        historyEntry(`Player${index}`, { lastSeen: now - index * 60 }),
      );
      const page = await openActivity(app, "History", (a) => (a.desktop.history = entries));
      await page.getByText("40 captures").waitFor();
      await page.evaluate(() => document.querySelector("main").scrollTo(0, 10_000));
      await page.getByRole("listbox", { name: "Captures" }).focus({ preventScroll: true });
      await page.keyboard.press("Control+a");
      await page.getByText("40 selected").waitFor();
      const place = await page.evaluate(() => {
        const top = document.querySelector("main").getBoundingClientRect().top;
        const count = [...document.querySelectorAll("main span")].find((span) => span.textContent === "40 selected");
        const box = count.parentElement.getBoundingClientRect();
        return { main: top, top: box.top, bottom: box.bottom };
      });
      assert.ok(place.top >= place.main, `the bar starts below the title bar (${JSON.stringify(place)})`);
      assert.ok(place.bottom <= place.main + 120, `the bar is at the top of the page (${JSON.stringify(place)})`);
    } finally {
      await app.close();
    }
  });

  it("shows the history as a finished list", async () => {
    const app = await h.newApp();
    try {
      const page = await openActivity(app, "History", (a) => (a.desktop.history = tricky));
      await page.getByText("Doe, Jane").waitFor();
      await shot(page, "activity-history");
    } finally {
      await app.close();
    }
  });

  it("lists notices from the log and opens the folder only with the debug log", async () => {
    const app = await h.newApp();
    try {
      const at = Date.now();
      const page = await openActivity(app, "Logs", (a) => {
        a.desktop.log = [
          { at: at - 90_000, level: "WARN", target: "notice", message: "Discord isn't open" },
          {
            at: at - 60_000,
            level: "WARN",
            target: "webview",
            message: "[notice] Couldn't start your shift: Shifts are closed right now.",
          },
          {
            at: at - 30_000,
            level: "ERROR",
            target: "webview",
            message: "[api] GET /v1/oauth/servers failed: 0 NETWORK_ERROR",
          },
          {
            at: at - 10_000,
            level: "WARN",
            target: "webview",
            message: "[notice] [notice] Couldn't log a Kick for EmberFox: The game server is busy.",
          },
        ];
      });
      await page.getByText("[notice] Couldn't log a Kick for EmberFox: The game server is busy.").waitFor();
      await page.getByText("Couldn't start your shift: Shifts are closed right now.").waitFor();
      assert.equal(await page.getByText(/NETWORK_ERROR/).count(), 0);
      assert.equal(await page.getByRole("button", { name: "Open Folder" }).count(), 0);
      await shot(page, "activity-logs");
      await page.getByRole("button", { name: "Copy", exact: true }).click();
      await page.locator("section[aria-label='Notifications']").getByText("Copied 3 entries").waitFor();
      app.desktop.settings.behaviour.debugLog = true;
      await page.getByRole("button", { name: "Open Folder" }).waitFor({ timeout: 8_000 });
    } finally {
      await app.close();
    }
  });

  it("shows the notification inbox", async () => {
    const app = await h.newApp();
    try {
      const page = await openActivity(app, "Notifications");
      await page.getByText("No notifications yet").waitFor();
      await page.evaluate(() => {
        const show = window.__tavrinShowToast;
        show({
          kind: "modcall",
          meta: "Mod call",
          title: "Quarry_Jack needs a moderator",
          source: "Liberty County RP",
        });
        show({
          kind: "prompt",
          meta: "Alert",
          title: "GhostRider was given a Ban in Liberty County RP",
          body: "Exploiting",
          source: "Liberty County RP",
        });
        show({ kind: "done", title: "You're on duty" });
        show({ kind: "error", title: "That punishment wasn't logged", body: "The game server is busy." });
      });
      await page.getByRole("main").getByText("Quarry_Jack needs a moderator").waitFor();
      await page.getByRole("main").getByText("Mod call · From Liberty County RP").waitFor();
      await page.getByPlaceholder("Search notifications").fill("ghost");
      await page.getByRole("main").getByText("Exploiting").waitFor();
      assert.equal(await page.getByRole("main").getByText("You're on duty").count(), 0);
      await page.getByPlaceholder("Search notifications").fill("");
      await page.waitForTimeout(7_500);
      await shot(page, "activity-notifications");
    } finally {
      await app.close();
    }
  });
});
