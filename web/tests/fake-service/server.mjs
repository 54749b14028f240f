// A stand-in for the moderation web service, for the page tests: Node's http module only,
// state in memory, on 127.0.0.1 with a port the system picks. Routes under /__control/
// let a test seed data, queue replies, drive the event stream and read the request log.
// It stops by itself after `lifetimeMs` so a crashed test run leaves nothing behind.

import { createHash, randomBytes, randomUUID } from "node:crypto";
import { createServer } from "node:http";
import { createServer as createTlsServer } from "node:https";

const REQUEST_LOG_LIMIT = 2_000;
const BODY_LIMIT = 1_000_000;
const PIXEL_PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==",
  "base64",
);

function base64Url(buffer) {
  return buffer.toString("base64").replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function freshState() {
  return {
    user: { id: "310000000000000001", username: "mira.k", displayName: "Mira K", avatar: null },
    servers: [],
    tokens: new Map(), // token -> {user, expiresAt}
    challenges: [], // {id, challenge, at}
    tickets: new Map(), // ticket -> {challenge, used}
    guilds: new Map(), // guildId -> data
    queued: [],
    log: [],
    streams: new Set(),
    streamsOpened: 0,
    sessionSeconds: 3_600,
    brokenImages: false, // every picture under /cdn/ answers 404
    holds: new Map(), // name -> {released, release}: queued requests wait for /__control/release
  };
}

function guildData(state, guildId) {
  if (!state.guilds.has(guildId)) {
    state.guilds.set(guildId, {
      snapshot: {
        status: { name: "Server", joinKey: "abc" },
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
      punishmentTypes: [{ name: "Warning" }, { name: "Kick" }, { name: "Ban" }],
      shiftTypes: [{ name: "General" }],
      activeShifts: [],
      shifts: {},
      headshots: {},
      playtime: {},
      members: {},
      session: null,
      commands: [],
    });
  }
  return state.guilds.get(guildId);
}

// Shifts change as the real service changes them: the user's own list and the active list.
function startShift(guild, userId, type, user) {
  const now = Math.floor(Date.now() / 1000);
  const shift = {
    id: randomUUID(),
    active: true,
    onBreak: false,
    startedAt: now,
    breakSeconds: 0,
    addedSeconds: 0,
    removedSeconds: 0,
    durationSeconds: 0,
  };
  guild.shifts[userId] = [shift, ...(guild.shifts[userId] ?? []).map((item) => ({ ...item, active: false }))];
  guild.activeShifts = [
    ...guild.activeShifts.filter((item) => item.userId !== userId),
    { id: shift.id, userId, nickname: user.displayName, type, onBreak: false, durationSeconds: 0 },
  ];
}

function setBreak(guild, userId, shift, onBreak) {
  shift.onBreak = onBreak;
  for (const item of guild.activeShifts) if (item.userId === userId) item.onBreak = onBreak;
}

function endShift(guild, userId, shift) {
  shift.active = false;
  shift.onBreak = false;
  guild.activeShifts = guild.activeShifts.filter((item) => item.userId !== userId);
}

function errorBody(code, detail, error = "Error") {
  return { error, detail, code, issues: null, requestId: randomUUID(), timestamp: new Date().toISOString() };
}

// `tls` ({cert, key}) serves HTTPS with that certificate instead of plain HTTP.
export function startFakeService({ allowedOrigin = "*", lifetimeMs = 15 * 60_000, tls = null } = {}) {
  let state = freshState();

  const cors = (res) => {
    res.setHeader("access-control-allow-origin", allowedOrigin);
    res.setHeader("access-control-allow-headers", "accept, content-type, x-session, idempotency-key");
    res.setHeader("access-control-allow-methods", "GET, POST, DELETE, OPTIONS");
    res.setHeader("vary", "origin");
  };
  const json = (res, status, value) => {
    const text = JSON.stringify(value);
    res.writeHead(status, { "content-type": "application/json" });
    res.end(text);
  };
  const ok = (res, data, page) =>
    json(res, 200, { data, ...(page ? { page } : {}), timestamp: new Date().toISOString() });
  const fail = (res, status, code, detail) => json(res, status, errorBody(code, detail));

  const readBody = (req) =>
    new Promise((resolve, reject) => {
      const parts = [];
      let size = 0;
      req.on("data", (part) => {
        size += part.length;
        if (size > BODY_LIMIT) {
          reject(new Error("body too large"));
          req.destroy();
          return;
        }
        parts.push(part);
      });
      req.on("end", () => resolve(Buffer.concat(parts).toString("utf8")));
      req.on("error", reject);
    });

  const sessionOf = (req) => {
    const token = req.headers["x-session"];
    const entry = typeof token === "string" ? state.tokens.get(token) : undefined;
    return entry && entry.expiresAt * 1000 > Date.now() ? entry : null;
  };

  const takeQueued = (method, path) => {
    const index = state.queued.findIndex(
      (entry) => entry.method === method && (entry.path === path || (entry.prefix && path.startsWith(entry.path))),
    );
    if (index < 0) return null;
    const entry = state.queued[index];
    entry.times -= 1;
    if (entry.times <= 0) state.queued.splice(index, 1);
    return entry;
  };

  const holdNamed = (name) => {
    if (!state.holds.has(name)) {
      let release;
      const released = new Promise((resolve) => (release = resolve));
      state.holds.set(name, { released, release });
    }
    return state.holds.get(name);
  };

  const sendQueued = async (res, entry) => {
    if (entry.delayMs) await new Promise((resolve) => setTimeout(resolve, Math.min(entry.delayMs, 60_000)));
    if (entry.hang) return; // never answers; the client's own time-out must end it
    if (entry.html) {
      res.writeHead(entry.status, { "content-type": "text/html" });
      res.end(typeof entry.body === "string" ? entry.body : "<html><body><h1>Bad gateway</h1></body></html>");
      return;
    }
    if (entry.status === 204) {
      res.writeHead(204);
      res.end();
      return;
    }
    json(
      res,
      entry.status,
      entry.body ??
        (entry.status < 300
          ? { data: null, timestamp: new Date().toISOString() }
          : errorBody("QUEUED", "queued failure")),
    );
  };

  const control = async (req, res, path, body) => {
    const input = body ? JSON.parse(body) : {};
    switch (path) {
      case "/__control/reset":
        for (const stream of state.streams) stream.res.destroy();
        for (const hold of state.holds.values()) hold.release();
        state = freshState();
        return json(res, 200, { ok: true });
      case "/__control/seed": {
        if (input.user) state.user = input.user;
        if (input.servers) state.servers = input.servers;
        if (typeof input.sessionSeconds === "number") state.sessionSeconds = input.sessionSeconds;
        if (typeof input.brokenImages === "boolean") state.brokenImages = input.brokenImages;
        for (const [guildId, data] of Object.entries(input.guilds ?? {}))
          Object.assign(guildData(state, guildId), data);
        return json(res, 200, { ok: true });
      }
      case "/__control/release":
        holdNamed(input.name).release();
        return json(res, 200, { ok: true });
      case "/__control/queue":
        state.queued.push({ times: 1, status: 200, ...input });
        return json(res, 200, { ok: true });
      case "/__control/unqueue":
        state.queued = [];
        return json(res, 200, { ok: true });
      case "/__control/approve": {
        // The browser side of sign-in: Discord approved the latest (or a given) challenge.
        const pending = input.challengeId
          ? state.challenges.find((entry) => entry.id === input.challengeId)
          : state.challenges.at(-1);
        if (!pending) return fail(res, 404, "NO_CHALLENGE", "no sign-in is pending");
        const ticket = base64Url(randomBytes(24));
        state.tickets.set(ticket, { challenge: pending.challenge, used: false });
        return json(res, 200, { ticket });
      }
      case "/__control/issue-token": {
        const token = base64Url(randomBytes(32));
        state.tokens.set(token, { user: state.user, expiresAt: Math.floor(Date.now() / 1000) + state.sessionSeconds });
        return json(res, 200, { token, user: state.user });
      }
      case "/__control/revoke-tokens":
        state.tokens.clear();
        return json(res, 200, { ok: true });
      case "/__control/stream/push": {
        const pieces = Array.isArray(input.pieces) ? input.pieces : [input.text ?? ""];
        let written = 0;
        for (const stream of state.streams) {
          if (input.guildId && stream.guildId !== input.guildId) continue;
          for (const piece of pieces) {
            stream.res.write(piece);
            if (input.pauseMs) await new Promise((resolve) => setTimeout(resolve, Math.min(input.pauseMs, 5_000)));
          }
          written += 1;
        }
        return json(res, 200, { written });
      }
      case "/__control/stream/end":
      case "/__control/stream/fail": {
        let ended = 0;
        for (const stream of [...state.streams]) {
          if (input.guildId && stream.guildId !== input.guildId) continue;
          if (path.endsWith("end")) stream.res.end();
          else stream.res.destroy();
          state.streams.delete(stream);
          ended += 1;
        }
        return json(res, 200, { ended });
      }
      case "/__control/streams":
        return json(res, 200, {
          open: [...state.streams].map((stream) => stream.guildId),
          opened: state.streamsOpened,
        });
      case "/__control/guild":
        return json(res, 200, guildData(state, input.guildId));
      case "/__control/requests":
        return json(res, 200, { requests: state.log });
      case "/__control/clear-log":
        state.log = [];
        return json(res, 200, { ok: true });
      case "/__control/keychain-free-state":
        return json(res, 200, { tokens: state.tokens.size });
      default:
        return fail(res, 404, "NOT_FOUND", `no control route ${path}`);
    }
  };

  const openStream = (req, res, guildId) => {
    res.writeHead(200, { "content-type": "text/event-stream", "cache-control": "no-cache", connection: "keep-alive" });
    res.flushHeaders();
    const stream = { guildId, res };
    state.streams.add(stream);
    state.streamsOpened += 1;
    const drop = () => state.streams.delete(stream);
    req.on("close", drop);
    res.on("close", drop);
  };

  const service = async (req, res, method, path, query, body) => {
    if (method === "GET" && path === "/v1/oauth/desktop/authorize") {
      const challenge = query.get("challenge");
      if (!challenge || !/^[A-Za-z0-9_-]{43}$/.test(challenge))
        return fail(res, 400, "INVALID_CHALLENGE", "The sign-in challenge is not valid.");
      const id = randomUUID();
      state.challenges.push({ id, challenge, at: Date.now() });
      if (state.challenges.length > 50) state.challenges.shift();
      return ok(res, { url: `https://discord.com/oauth2/authorize?client_id=1&state=${id}` });
    }
    if (method === "POST" && path === "/v1/oauth/desktop/redeem") {
      const input = JSON.parse(body || "{}");
      const entry = state.tickets.get(input.ticket);
      if (!entry || entry.used)
        return fail(res, 400, "TICKET_INVALID", "This sign-in link has already been used or has expired.");
      const hashed =
        typeof input.verifier === "string"
          ? base64Url(createHash("sha256").update(input.verifier, "utf8").digest())
          : "";
      if (hashed !== entry.challenge)
        return fail(res, 400, "VERIFIER_MISMATCH", "The sign-in could not be verified. Try again.");
      entry.used = true;
      const token = base64Url(randomBytes(32));
      const expiresAt = Math.floor(Date.now() / 1000) + state.sessionSeconds;
      state.tokens.set(token, { user: state.user, expiresAt });
      return ok(res, { user: state.user, session: token, expiresAt, scopes: ["identify", "guilds"] });
    }
    const session = sessionOf(req);
    if (!session) return fail(res, 401, "UNAUTHORIZED", "Your session has ended. Sign in again.");
    if (method === "GET" && path === "/v1/oauth/servers") return ok(res, state.servers);
    if (method === "POST" && path === "/v1/me/servers/refresh") return ok(res, { refreshed: true });
    if (method === "POST" && path === "/v1/oauth/logout") {
      state.tokens.delete(req.headers["x-session"]);
      return ok(res, { signedOut: true });
    }
    const match = /^\/v1\/servers\/([^/]+)(\/.*)$/.exec(path);
    if (!match) return fail(res, 404, "NOT_FOUND", "Nothing here.");
    const guildId = decodeURIComponent(match[1]);
    const rest = match[2];
    if (!state.servers.some((server) => server.id === guildId))
      return fail(res, 403, "FORBIDDEN", "You are not staff in this server.");
    const guild = guildData(state, guildId);
    if (method === "GET" && rest === "/erlc/snapshot") return ok(res, guild.snapshot);
    if (method === "GET" && rest === "/erlc/players") return ok(res, guild.players);
    if (method === "POST" && rest === "/erlc/command") {
      guild.commands.push(JSON.parse(body || "{}").command);
      return ok(res, { sent: true });
    }
    if (method === "GET" && rest === "/events/stream") return openStream(req, res, guildId);
    if (method === "GET" && rest === "/punishments") {
      const username = query.get("username");
      const limit = Math.min(Number(query.get("limit") ?? 50) || 50, 100);
      const items = guild.punishments.filter(
        (item) => !username || item.username.toLowerCase() === username.toLowerCase(),
      );
      // The cursor is the offset of the next page, as text.
      const offset = Math.max(0, Number(query.get("cursor") ?? 0) || 0);
      const more = items.length > offset + limit;
      return ok(res, items.slice(offset, offset + limit), {
        hasMore: more,
        cursor: more ? String(offset + limit) : null,
      });
    }
    if (method === "POST" && rest === "/punishments") {
      const input = JSON.parse(body || "{}");
      const record = {
        id: randomUUID(),
        robloxId: null,
        proof: null,
        moderator: session.user.username,
        moderatorId: session.user.id,
        issuedAt: Math.floor(Date.now() / 1000),
        temporary: false,
        expiresAt: null,
        active: true,
        liftedEarly: false,
        previous: 0,
        ...input,
      };
      guild.punishments.unshift(record);
      return ok(res, record);
    }
    const punishment = /^\/punishments\/([^/]+)$/.exec(rest);
    if (method === "DELETE" && punishment) {
      guild.punishments = guild.punishments.filter((item) => item.id !== decodeURIComponent(punishment[1]));
      res.writeHead(204);
      return res.end();
    }
    if (method === "GET" && rest === "/punishments/types") return ok(res, guild.punishmentTypes);
    if (method === "GET" && rest === "/roblox/headshots") {
      const ids = (query.get("ids") ?? "").split(",").filter(Boolean);
      if (ids.length > 100) return fail(res, 400, "TOO_MANY_IDS", "At most 100 ids.");
      return ok(
        res,
        Object.fromEntries(ids.filter((id) => guild.headshots[id]).map((id) => [id, guild.headshots[id]])),
      );
    }
    const playtime = /^\/playtime\/players\/([^/]+)$/.exec(rest);
    if (method === "GET" && playtime)
      return ok(res, guild.playtime[playtime[1]] ?? { totalSeconds: 0, inServer: false, liveSeconds: 0 });
    if (method === "GET" && rest === "/shifts/types") return ok(res, guild.shiftTypes);
    if (method === "GET" && rest === "/shifts/active") return ok(res, guild.activeShifts);
    const userShifts = /^\/shifts\/users\/([^/]+)$/.exec(rest);
    if (method === "GET" && userShifts)
      return ok(res, guild.shifts[userShifts[1]] ?? [], { hasMore: false, cursor: null });
    if (method === "POST" && rest === "/shifts") {
      const input = JSON.parse(body || "{}");
      startShift(guild, input.userId, input.type ?? guild.shiftTypes[0]?.name ?? "General", session.user);
      return ok(res, { started: true });
    }
    const shiftChange = /^\/shifts\/users\/([^/]+)\/(end|break)$/.exec(rest);
    if (shiftChange) {
      const userId = decodeURIComponent(shiftChange[1]);
      const current = (guild.shifts[userId] ?? []).find((item) => item.active);
      if (!current) return fail(res, 409, "NO_ACTIVE_SHIFT", "You are not on shift.");
      if (shiftChange[2] === "end" && method === "POST") endShift(guild, userId, current);
      else if (method === "POST") setBreak(guild, userId, current, true);
      else if (method === "DELETE") setBreak(guild, userId, current, false);
      return ok(res, { done: true });
    }
    const member = /^\/members\/([^/]+)$/.exec(rest);
    if (method === "GET" && member) {
      const found = guild.members[decodeURIComponent(member[1])];
      return found ? ok(res, found) : fail(res, 404, "MEMBER_NOT_FOUND", "That member is not in the server.");
    }
    if (method === "GET" && rest === "/sessions/active") return ok(res, guild.session);
    return fail(res, 404, "NOT_FOUND", "Nothing here.");
  };

  const handle = async (req, res) => {
    cors(res);
    const url = new URL(req.url ?? "/", "http://127.0.0.1");
    const method = req.method ?? "GET";
    if (method === "OPTIONS") {
      res.writeHead(204);
      return res.end();
    }
    try {
      const body = method === "GET" ? "" : await readBody(req);
      if (url.pathname.startsWith("/__control/")) return await control(req, res, url.pathname, body);
      if (url.pathname.startsWith("/cdn/")) {
        state.log.push({ method, path: url.pathname, query: url.search, at: Date.now(), headers: {} });
        if (state.log.length > REQUEST_LOG_LIMIT) state.log.shift();
        if (state.brokenImages) {
          res.writeHead(404, { "content-type": "text/plain" });
          return res.end("no such picture");
        }
        res.writeHead(200, { "content-type": "image/png", "cache-control": "no-store" });
        return res.end(PIXEL_PNG);
      }
      state.log.push({
        method,
        path: url.pathname,
        query: url.search,
        body: body || null,
        at: Date.now(),
        headers: {
          accept: req.headers.accept ?? null,
          "x-session": req.headers["x-session"] ?? null,
          "content-type": req.headers["content-type"] ?? null,
          "idempotency-key": req.headers["idempotency-key"] ?? null,
        },
      });
      if (state.log.length > REQUEST_LOG_LIMIT) state.log.shift();
      const queued = takeQueued(method, url.pathname);
      // A held request waits until the test releases its hold, then is answered as usual.
      if (queued?.hold) await holdNamed(queued.hold).released;
      else if (queued) return await sendQueued(res, queued);
      return await service(req, res, method, url.pathname, url.searchParams, body);
    } catch (error) {
      if (!res.headersSent) fail(res, 500, "FAKE_FAILURE", String(error));
      else res.destroy();
    }
  };
  const server = tls ? createTlsServer(tls, handle) : createServer(handle);

  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      const stopTimer = setTimeout(() => close(), lifetimeMs);
      stopTimer.unref();
      const close = () =>
        new Promise((done) => {
          clearTimeout(stopTimer);
          for (const stream of state.streams) stream.res.destroy();
          server.closeAllConnections?.();
          server.close(() => done());
        });
      resolve({
        url: `${tls ? "https" : "http"}://127.0.0.1:${port}`,
        port,
        close,
        setAllowedOrigin: (origin) => {
          allowedOrigin = origin;
        },
      });
    });
  });
}

// Standalone: node tests/fake-service/server.mjs prints its address and runs until stopped.
if (import.meta.url === `file://${process.argv[1]}`) {
  const service = await startFakeService();
  console.log(service.url);
}
