// A signed-in overlay window with a chosen server, and the capture stages the native side sends.
import { eventually } from "./harness.mjs";
import { SERVERS } from "./flows.mjs";

export const GUILD = SERVERS[0].id;
export const MODERATOR_ID = "310000000000000002";
export const PLAYER_ID = 1234567;

export const captureStage = (
  username = "PlayerOne_23",
  user = { id: PLAYER_ID, name: username, avatarUrl: null },
  lookup = user ? "found" : "off",
) => ({
  stage: "done",
  candidate: {
    username,
    raw: username,
    bbox: { x: 40, y: 12, width: 118, height: 18 },
    centreDistance: 4.5,
    fromMention: false,
    score: 0.91,
  },
  alternates: [],
  user: user && {
    id: user.id,
    name: user.name,
    displayName: user.name,
    hasVerifiedBadge: false,
    avatarUrl: user.avatarUrl,
    created: "2019-03-02T10:00:00Z",
    isBanned: false,
  },
  elapsedMs: 182,
  region: { x: 700, y: 400, width: 360, height: 120 },
  lookup,
});

export function guildSeed(serviceUrl, overrides = {}) {
  const now = Math.floor(Date.now() / 1000);
  return {
    players: [
      { username: "PlayerOne_23", id: PLAYER_ID, team: "Police", permission: "Server Moderator", callsign: "1A-12" },
    ],
    punishments: [
      {
        id: "log-1",
        username: "PlayerOne_23",
        robloxId: String(PLAYER_ID),
        type: "Warning",
        reason: "Random deathmatch at the gas station",
        proof: null,
        moderator: "alex",
        moderatorId: MODERATOR_ID,
        issuedAt: now - 86_400 * 3,
        temporary: false,
        expiresAt: null,
        active: true,
        liftedEarly: false,
        previous: 0,
      },
      {
        id: "log-2",
        username: "PlayerOne_23",
        robloxId: String(PLAYER_ID),
        type: "Kick",
        reason: "",
        proof: null,
        moderator: "",
        moderatorId: "",
        issuedAt: now - 86_400 * 9,
        temporary: false,
        expiresAt: null,
        active: true,
        liftedEarly: false,
        previous: 0,
      },
    ],
    punishmentTypes: [{ name: "Warning" }, { name: "Kick" }, { name: "Ban" }, { name: "BOLO" }, { name: "Staff note" }],
    members: { [MODERATOR_ID]: { id: MODERATOR_ID, displayName: "Alex R", avatar: "a1b2c3" } },
    playtime: { [PLAYER_ID]: { totalSeconds: 40_000, inServer: true, liveSeconds: 4_980 } },
    headshots: { [PLAYER_ID]: `${serviceUrl}/cdn/headshots/${PLAYER_ID}.png` },
    ...overrides,
  };
}

/** Stores the session a signed-in main window left, with the given chosen server. */
export async function storeSession(h, app, guildId) {
  const { token, user } = await h.control("issue-token");
  app.native.keychain = token;
  const record = { user, expiresAt: Math.floor(Date.now() / 1000) + 3600, guildId };
  await app.context.addInitScript((text) => localStorage.setItem("jix.session", text), JSON.stringify(record));
}

/**
 * Opens the overlay page as the native side shows it: 416 wide, resized on every
 * resize_overlay like the real window (width from the open panels, height plus padding).
 */
export async function openOverlay(
  h,
  {
    guildId = GUILD,
    seed = {},
    serviceSeed = {},
    currentState = null,
    concealed = false,
    reducedMotion = "reduce",
    servers = SERVERS.map((server, index) => (index === 0 ? { ...server, icon: "5f3c9a" } : server)),
  } = {},
) {
  const app = await h.newApp({ viewport: { width: 416, height: 200 }, reducedMotion });
  await h.control("seed", { servers, guilds: { [GUILD]: guildSeed(h.service.url, seed) }, ...serviceSeed });
  await storeSession(h, app, guildId);
  const sizes = [];
  const emitted = [];
  const deliver = app.native.deliver.bind(app.native);
  app.native.deliver = async (label, event, payload) => {
    emitted.push({ label, event, payload });
    return deliver(label, event, payload);
  };
  app.native.reply("overlay_state", typeof currentState === "function" ? currentState : () => currentState);
  app.native.reply("concealed", typeof concealed === "function" ? concealed : () => concealed);
  app.native.reply("resize_overlay", (args, label) => {
    sizes.push(args);
    const page = app.native.pages.get(label);
    const width = 416 + 370 * (Number(args.left) + Number(args.right));
    void page?.setViewportSize({ width, height: args.height + 16 }).catch(() => undefined);
    return null;
  });
  const page = await app.openOverlay();
  await eventually(() => app.native.callsOf("overlay_state").length === 1, { message: "the stage subscription" });
  const stage = (state) => app.native.deliver("overlay", "lumiro://overlay-state", state);
  const viewportFits = (left, right) =>
    eventually(
      () => {
        const last = sizes.at(-1);
        const viewport = page.viewportSize();
        return (
          last &&
          last.left === left &&
          last.right === right &&
          viewport.width === 416 + 370 * (left + right) &&
          viewport.height === last.height + 16
        );
      },
      { message: `the window to fit (left ${left}, right ${right})` },
    );
  return { app, page, sizes, emitted, stage, viewportFits };
}
