// Every page with the longest content a real server has, measured for overflow, and saved
// as screenshots in its loading, empty, error and long-content states.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { historyEntry } from "./fake-desktop.mjs";
import { artifactsDir, startHarness } from "./harness.mjs";
import { GUILD, openSignedIn, punishment, shot, splashGone } from "./dashboard-flows.mjs";
import { SERVERS } from "./flows.mjs";
import { layoutProblems } from "./layout-check.mjs";
import {
  DISPLAY_NAME_80,
  LONG_SERVERS,
  LONG_USER,
  NAME_80,
  REASON_200,
  SERVER_NAME_40,
  longGameData,
  unbroken,
  words,
} from "./long-content.mjs";
import { captureStage, MODERATOR_ID, openOverlay } from "./overlay-fixture.mjs";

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
const TOASTS = "section[aria-label='Notifications']";
const PANEL_COLUMNS = `main > *, ${TOASTS}`;
const SETTINGS_COLUMNS = `main, nav, ${TOASTS}`;
const FORM_CONTROLS = "section[aria-label='Create New Log'] :is(input, textarea, button)";

async function assertLaidOut(page, where, options) {
  const problems = await layoutProblems(page, options);
  assert.deepEqual(problems, [], `${where}:\n  ${problems.join("\n  ")}`);
}

/** The right edges of the elements `locator` finds, rounded. */
async function rightEdges(locator) {
  return (
    await locator.evaluateAll((elements) => elements.map((element) => element.getBoundingClientRect().right))
  ).map(Math.round);
}

function assertLinedUp(edges, what) {
  assert.ok(edges.length > 1, `more than one ${what}`);
  assert.ok(
    edges.every((edge) => Math.abs(edge - edges[0]) <= 1),
    `${what} line up from row to row: ${edges.join(", ")}`,
  );
}

async function openSettingsPage(page, label) {
  await page.getByRole("navigation", { name: "Settings" }).getByRole("button", { name: label, exact: true }).click();
  await page.getByRole("heading", { name: label, exact: true }).waitFor();
}

async function openSettings(page) {
  await page.getByRole("button", { name: "Account" }).click();
  await page.getByRole("menuitem", { name: "Settings" }).click();
  await page.getByRole("heading", { name: "General" }).waitFor();
}

const EMPTY_GUILD = {
  snapshot: {
    status: { name: "Liberty County RP", joinKey: "abc" },
    players: [],
    headshots: {},
    queue: [],
    joinLogs: [],
    killLogs: [],
    commandLogs: [],
    modCalls: [],
    emergencyCalls: [],
  },
  players: [],
  punishments: [],
  activeShifts: [],
  shiftTypes: [],
};

describe("layout with long content", () => {
  it("keeps every Mod Panel column its width at 1280 x 800 and 960 x 660, and fits the settings pages", async (t) => {
    const app = await h.newApp({ viewport: VIEWPORTS[0] });
    try {
      app.desktop.keybinds.capture = [
        {
          id: "kb_1",
          combo: "CommandOrControl+Shift+X",
          isPrimary: true,
          name: unbroken("Capture", 40),
          platform: "any",
        },
        { id: "kb_2", combo: "CommandOrControl+Alt+Shift+X", isPrimary: false, name: words(40), platform: "macos" },
        { id: "kb_3", combo: "F9", isPrimary: false, name: "", platform: "any" },
      ];
      app.desktop.presence = { status: "unavailable", detail: words(200) };
      app.desktop.settings.behaviour.alerts = [
        { id: "al_1", kind: "join", value: unbroken("W", 20), enabled: true, guildId: GUILD, server: SERVER_NAME_40 },
        {
          id: "al_2",
          kind: "punishment",
          value: unbroken("Permanent Ban ", 32),
          enabled: false,
          guildId: GUILD,
          server: SERVER_NAME_40,
        },
      ];
      await h.control("seed", { user: LONG_USER });
      const page = await openSignedIn(h, app, {
        guildId: GUILD,
        servers: LONG_SERVERS,
        guilds: { [GUILD]: longGameData() },
      });
      await page.getByRole("region", { name: "Your Shift" }).waitFor();
      await splashGone(page);
      await page.getByRole("region", { name: "Punishment Logs" }).getByRole("button", { name: "Load More" }).waitFor();
      await page.getByRole("region", { name: "Live activity" }).getByText(":pm", { exact: false }).first().waitFor();
      await page.getByRole("region", { name: "On Duty" }).locator("li").first().waitFor();
      for (const viewport of VIEWPORTS) {
        await t.test(`the Mod Panel at ${viewport.width} x ${viewport.height}`, async () => {
          await page.setViewportSize(viewport);
          await shot(page, `mod-panel-long-${viewport.width}x${viewport.height}`);
          await assertLaidOut(page, `Mod Panel at ${viewport.width} x ${viewport.height}`, {
            columns: PANEL_COLUMNS,
            controls: FORM_CONTROLS,
          });
        });
      }
      await t.test("the player card", async () => {
        await page
          .getByRole("region", { name: "Players" })
          .getByRole("button", { name: new RegExp(NAME_80) })
          .first()
          .click();
        await page
          .getByRole("dialog", { name: `${NAME_80} record` })
          .getByRole("button", { name: "Log Punishment" })
          .click();
        await shot(page, "mod-panel-long-player-card");
        await assertLaidOut(page, "the player card", { columns: "[role='dialog']" });
        await page.keyboard.press("Escape");
      });

      await openSettings(page);
      await t.test("General", async () => {
        await page.getByText("Discord didn't show it", { exact: false }).waitFor();
        await shot(page, "settings-general-long");
        await assertLaidOut(page, "General", { columns: SETTINGS_COLUMNS });
      });
      await t.test("Keybinds, whose rows line up", async () => {
        await openSettingsPage(page, "Keybinds");
        await page.getByText("Only on macOS", { exact: false }).waitFor();
        await shot(page, "settings-keybinds-long");
        await assertLaidOut(page, "Keybinds", { columns: SETTINGS_COLUMNS });
        assertLinedUp(
          await rightEdges(page.getByRole("button", { name: /^Change keybind for / })),
          "the key recorders",
        );
        assertLinedUp(await rightEdges(page.getByRole("button", { name: /^Where .* works$/ })), "the platform choices");
      });
      await t.test("Alerts", async () => {
        await openSettingsPage(page, "Alerts");
        await page.getByText(`${unbroken("W", 20)} joins ${SERVER_NAME_40}`).waitFor();
        await shot(page, "settings-alerts-long");
        await assertLaidOut(page, "Alerts", { columns: SETTINGS_COLUMNS });
      });
    } finally {
      await app.close();
    }
  });

  it("shows the Mod Panel loading, then empty", async () => {
    const app = await h.newApp({ viewport: VIEWPORTS[0] });
    try {
      for (const path of [
        "erlc/snapshot",
        "shifts/active",
        "punishments",
        "shifts/types",
        "shifts/users/310000000000000001",
      ])
        await h.control("queue", {
          method: "GET",
          path: `/v1/servers/${GUILD}/${path}`,
          hold: "first answers",
          times: 3,
        });
      const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: EMPTY_GUILD } });
      await page.getByRole("region", { name: "Your Shift" }).getByText("Loading shift types…").waitFor();
      await splashGone(page);
      for (const region of ["On Duty", "Players", "Live activity", "Punishment Logs"])
        await page.getByRole("region", { name: region }).getByLabel("Loading").waitFor();
      await shot(page, "mod-panel-loading");
      await assertLaidOut(page, "the loading Mod Panel", { columns: PANEL_COLUMNS });

      await h.control("release", { name: "first answers" });
      for (const text of ["Nobody is on duty", "No players in game", "Nothing has happened yet", "Nothing logged yet"])
        await page.getByText(text).waitFor();
      await shot(page, "mod-panel-empty");
      await assertLaidOut(page, "the empty Mod Panel", { columns: PANEL_COLUMNS });
    } finally {
      await app.close();
    }
  });

  it("shows Your Servers loading, then 40-character names, and the account menu of an 80-character name", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { user: LONG_USER });
      await h.control("queue", { method: "GET", path: "/v1/oauth/servers", hold: "servers" });
      const many = [
        ...LONG_SERVERS,
        ...Array.from({ length: 4 }, (_, index) => ({
          ...SERVERS[0],
          id: `90000000000000010${index}`,
          name: `${index} ${unbroken("CountyRoleplay", 38)}`,
        })),
      ];
      const page = await openSignedIn(h, app, { servers: many });
      await page.getByLabel("Loading servers").waitFor();
      await splashGone(page);
      await shot(page, "your-servers-loading");
      await h.control("release", { name: "servers" });
      await page.getByText(SERVER_NAME_40).first().waitFor();
      await shot(page, "your-servers-long");
      await assertLaidOut(page, "Your Servers", { columns: "main" });
      await page.getByRole("button", { name: "Account" }).click();
      await page.getByRole("menu").waitFor();
      await shot(page, "account-menu-long");
      await assertLaidOut(page, "the account menu", { columns: "[role='menu']" });
    } finally {
      await app.close();
    }
  });

  it("shows the activity pages failing, with long content, empty and loading", async () => {
    const app = await h.newApp();
    try {
      const failure = "Something went wrong. Try again. (E_RUNTIME)";
      app.native.rejectWith("history", failure);
      app.native.rejectWith("diagnostic_log", failure);
      const page = await openSignedIn(h, app);
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await splashGone(page);
      await openSettings(page);
      await openSettingsPage(page, "History");
      await page.getByRole("main").getByText(failure).waitFor();
      await shot(page, "activity-history-error");
      await openSettingsPage(page, "Logs");
      await page.getByText("The log couldn't be read").waitFor();
      await shot(page, "activity-logs-error");

      const now = Math.floor(Date.now() / 1000);
      app.desktop.history = Array.from({ length: 12 }, (_, index) =>
        historyEntry(index % 2 ? unbroken("W", 20) + index : `Player_${index}`, {
          id: `h${index}`,
          displayName: index % 3 ? DISPLAY_NAME_80 : words(80),
          userId: index % 2 ? 7000 + index : null,
          captures: index,
          lastSeen: now - index * 4_000,
          created: "2019-04-02T00:00:00Z",
        }),
      );
      const at = Date.now();
      app.desktop.log = Array.from({ length: 8 }, (_, index) => ({
        at: at - index * 70_000,
        level: "WARN",
        target: "webview",
        message: `[notice] Couldn't log a Ban for ${NAME_80}: ${index % 2 ? REASON_200 : words(200)}`,
      }));
      app.desktop.install();
      await openSettingsPage(page, "History");
      await page.getByText("12 captures").waitFor();
      await shot(page, "activity-history-long");
      await assertLaidOut(page, "History", { columns: SETTINGS_COLUMNS });
      assertLinedUp(await rightEdges(page.getByRole("button", { name: /^Forget / })), "the Forget buttons");
      assertLinedUp(
        await rightEdges(page.getByRole("listbox", { name: "Captures" }).locator("li > span.text-xs")),
        "the capture times",
      );
      await openSettingsPage(page, "Logs");
      await page.getByText(REASON_200, { exact: false }).first().waitFor();
      await shot(page, "activity-logs-long");
      await assertLaidOut(page, "Logs", { columns: SETTINGS_COLUMNS });

      await openSettingsPage(page, "Notifications");
      await page.getByText("No notifications yet").waitFor();
      await shot(page, "activity-notifications-empty");
      await page.evaluate(
        ({ name, text, server }) => {
          const show = window.__tavrinShowToast;
          show({ kind: "modcall", meta: "Mod call", title: `${name} needs a moderator`, body: text, source: server });
          show({ kind: "error", meta: server, title: `Couldn't log a Ban for ${name}`, body: text });
          show({ kind: "done", title: `Warning logged for ${name}`, source: server });
        },
        { name: NAME_80, text: REASON_200, server: SERVER_NAME_40 },
      );
      await page.getByRole("main").getByText(`${NAME_80} needs a moderator`).waitFor();
      await shot(page, "activity-notifications-long");
      await assertLaidOut(page, "Notifications with long toasts", { columns: SETTINGS_COLUMNS });
      await page.locator(TOASTS).hover();
      await page.locator(TOASTS).getByText("3 notifications").waitFor();
      await page.waitForTimeout(400);
      await shot(page, "toasts-long-expanded");
      await assertLaidOut(page, "the expanded toasts", { columns: SETTINGS_COLUMNS });
      await page.mouse.move(0, 300);

      app.desktop.history = [];
      app.desktop.log = [];
      let answer;
      app.native.reply("diagnostic_log", () => new Promise((resolve) => (answer = resolve)));
      await openSettingsPage(page, "History");
      await page.getByText("No captures yet").waitFor();
      await shot(page, "activity-history-empty");
      await openSettingsPage(page, "Logs");
      await page.getByRole("main").getByText("Loading…").waitFor();
      await shot(page, "activity-logs-loading");
      answer([]);
      await page.getByText("Nothing has gone wrong").waitFor();
      await shot(page, "activity-logs-empty");
    } finally {
      await app.close();
    }
  });

  it("cuts long names in the overlay with an ellipsis and keeps its panels their width", async () => {
    const longTypes = Array.from({ length: 12 }, (_, index) => ({
      name: index % 3 ? `${index} ${unbroken("Permanent Ban ", 30)}` : "Warning",
    }));
    const wide = unbroken("W", 20);
    const longLogs = Array.from({ length: 6 }, (_, index) =>
      punishment(index + 1, {
        username: wide,
        robloxId: "1234567",
        type: longTypes[index + 1].name,
        reason: index % 2 ? REASON_200 : words(200),
        moderatorId: MODERATOR_ID,
      }),
    );
    const servers = SERVERS.map((server, index) =>
      index === 0 ? { ...server, name: SERVER_NAME_40, icon: "5f3c9a" } : server,
    );
    const overlay = await openOverlay(h, {
      servers,
      seed: {
        punishments: longLogs,
        punishmentTypes: longTypes,
        members: { [MODERATOR_ID]: { id: MODERATOR_ID, displayName: DISPLAY_NAME_80, avatar: null } },
      },
    });
    const columns = "section[aria-label]";
    const overlayShot = (name) =>
      overlay.page.screenshot({ path: join(artifactsDir, `${name}.png`), omitBackground: true });
    try {
      const { page, stage, viewportFits } = overlay;
      await page.getByRole("region", { name: "Capture" }).getByText(SERVER_NAME_40).waitFor();
      await overlayShot("overlay-capturing-long");
      await assertLaidOut(page, "the capturing overlay", { columns });

      await stage(captureStage(wide, { id: 1234567, name: wide, avatarUrl: null }));
      await page.getByRole("region", { name: "Capture" }).getByTitle("Copy username").waitFor();
      await page.keyboard.press("l");
      await page.getByRole("region", { name: "Logs" }).getByText("6 entries").waitFor();
      await page.keyboard.press("p");
      await page.getByRole("region", { name: "Create Log" }).getByText("Press 1-9 to select type").waitFor();
      await viewportFits(true, true);
      await overlayShot("overlay-long");
      await assertLaidOut(page, "the overlay with both panels", { columns });

      await page.keyboard.press("2");
      await page.getByRole("region", { name: "Create Log" }).getByLabel("Reason").waitFor();
      await overlayShot("overlay-long-reason");
      await assertLaidOut(page, "the overlay's reason form", { columns });
    } finally {
      await overlay.app.close();
    }
  });
});
