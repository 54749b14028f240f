// Steps of the dashboard tests: a signed-in start, seeded game data, waiting for the splash.

import { join } from "node:path";
import { artifactsDir, eventually } from "./harness.mjs";
import { SERVERS } from "./flows.mjs";

export const GUILD = SERVERS[0].id;
export const DEPARTMENT = SERVERS[1].id;

/** Opens the main page already signed in (the stored session and the token in the keychain). */
export async function openSignedIn(h, app, { guildId = null, servers = SERVERS, clock, guilds } = {}) {
  await h.control("seed", { servers, ...(guilds ? { guilds } : {}) });
  const { token, user } = await h.control("issue-token");
  app.native.keychain = token;
  const record = { user, expiresAt: Math.floor(Date.now() / 1000) + 3_600, guildId };
  await app.context.addInitScript((stored) => {
    if (sessionStorage.getItem("tavrin-test-seeded")) return;
    sessionStorage.setItem("tavrin-test-seeded", "1");
    localStorage.setItem("jix.session", JSON.stringify(stored));
  }, record);
  if (clock) {
    // A paused clock from before the page exists: time moves only when the test says so.
    const start = Date.now();
    await app.context.clock.install({ time: start });
    await app.context.clock.pauseAt(start + 1_000);
  }
  return app.openMain();
}

const SPLASH = ".fixed [role='status'][aria-live='polite']";

/** Waits until no splash covers the window. */
export async function splashGone(page) {
  await page.waitForFunction((splash) => !document.querySelector(splash), SPLASH);
}

/**
 * With a paused clock: moves it on in small steps until no splash covers the window. The
 * splash closes only once the update check and the live feed have answered and its exit
 * animation has run, and on a busy machine the answers may come after the test's first step.
 */
export async function splashGoneOnClock(page) {
  await eventually(
    async () => {
      if ((await page.locator(SPLASH).count()) === 0) return true;
      await page.clock.runFor(250);
      return false;
    },
    { timeoutMs: 30_000, message: "the splash to close" },
  );
}

export async function shot(page, name) {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(150);
  await page.screenshot({ path: join(artifactsDir, `${name}.png`) });
}

export function punishment(id, fields = {}) {
  return {
    id: String(id),
    username: `Player${id}`,
    robloxId: String(1000 + id),
    type: "Warning",
    reason: `Reason number ${id}`,
    proof: null,
    moderator: "someone",
    moderatorId: "320000000000000002",
    issuedAt: Math.floor(Date.now() / 1000) - (40 - id) * 900,
    temporary: false,
    expiresAt: null,
    active: true,
    liftedEarly: false,
    previous: 0,
    ...fields,
  };
}

/** A lively game: players across teams, joins, kills, commands and calls. */
export function gameData() {
  const now = Math.floor(Date.now() / 1000);
  const players = [
    {
      username: "Kestrel_Nine",
      id: 2001,
      team: "Police",
      callsign: "1A-12",
      permission: "Server Moderator",
      staff: true,
      location: { postal: "204", street: "Elm Street" },
    },
    {
      username: "RoadRunner88",
      id: 2002,
      team: "Civilian",
      callsign: null,
      permission: "Normal",
      staff: false,
      location: { postal: "118", street: "Harbor Way" },
    },
    {
      username: "EmberFox",
      id: 2003,
      team: "Fire",
      callsign: "E-4",
      permission: "Normal",
      staff: false,
      location: null,
    },
    {
      username: "Quarry_Jack",
      id: 2004,
      team: "DOT",
      callsign: "D-2",
      permission: "Normal",
      staff: false,
      location: null,
    },
    {
      username: "NightOwlRP",
      id: 2005,
      team: "Sheriff",
      callsign: "S-7",
      permission: "Server Administrator",
      staff: true,
      location: null,
    },
  ];
  return {
    snapshot: {
      status: { name: "Liberty County | Strict RP", joinKey: "libertyrp" },
      players,
      headshots: {},
      queue: [{}, {}],
      joinLogs: [
        { at: now - 40, player: { username: "EmberFox", id: 2003 }, joined: true },
        { at: now - 700, player: { username: "GhostRider", id: 2010 }, joined: false },
      ],
      killLogs: [
        {
          at: now - 120,
          killer: { username: "RoadRunner88", id: 2002 },
          killed: { username: "Quarry_Jack", id: 2004 },
        },
      ],
      commandLogs: [{ at: now - 300, player: { username: "Kestrel_Nine", id: 2001 }, command: ":wanted RoadRunner88" }],
      modCalls: [
        { at: now - 90, caller: { username: "Quarry_Jack", id: 2004 }, moderator: null },
        {
          at: now - 1500,
          caller: { username: "EmberFox", id: 2003 },
          moderator: { username: "Kestrel_Nine", id: 2001 },
        },
      ],
      emergencyCalls: [
        {
          at: now - 200,
          caller: { username: "RoadRunner88", id: 2002 },
          number: 31,
          description: "Car fire on Elm Street",
        },
      ],
    },
    players,
    activeShifts: [
      {
        id: "s1",
        userId: "320000000000000002",
        nickname: "Dispatch Dana",
        type: "General",
        onBreak: false,
        durationSeconds: 5_420,
      },
      {
        id: "s2",
        userId: "320000000000000003",
        nickname: "Officer Reyes",
        type: "Patrol",
        onBreak: true,
        durationSeconds: 2_100,
      },
    ],
    members: {
      "320000000000000002": { id: "320000000000000002", displayName: "Dana", avatar: null },
      "320000000000000003": { id: "320000000000000003", displayName: "Reyes", avatar: null },
    },
    shiftTypes: [{ name: "General" }, { name: "Patrol" }],
    punishments: [
      punishment(3, {
        type: "Ban",
        username: "GhostRider",
        reason: "Exploiting: flying cars through the map",
        proof: "https://clips.example/ghost",
        previous: 2,
      }),
      punishment(2, {
        type: "Kick",
        username: "RoadRunner88",
        reason: "FRP after warnings",
        temporary: true,
        expiresAt: now + 86_400,
        proof: "http://clips.example/plain",
      }),
      punishment(1, { type: "Warning", username: "EmberFox", reason: "Fail RP at the bank" }),
    ],
  };
}

/** Signs out through the account menu of the title bar. */
export async function signOutThroughMenu(page) {
  await page.getByRole("button", { name: "Account" }).click();
  await page.getByRole("menuitem", { name: "Sign Out" }).click();
}
