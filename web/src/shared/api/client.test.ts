import { describe, expect, it } from "vitest";
import { envelope, FakeTransport, MemoryLog, serviceError } from "../../test-support/fake-transport";
import { ApiError, failureText } from "./api-error";
import { ApiClient } from "./client";
import { GameCallPause } from "./game-call-pause";
import { makeOperations } from "./operations";

function setup(token: { value: string | null } = { value: "tok-1" }) {
  const transport = new FakeTransport();
  const log = new MemoryLog();
  const client = new ApiClient({
    baseUrl: "https://api.test",
    sessionToken: () => token.value,
    transport: transport.transport,
    log: log.log,
  });
  let keys = 0;
  const api = makeOperations(client, new GameCallPause(log.log), () => `key-${++keys}`);
  return { transport, log, client, api, token };
}

async function rejection(promise: Promise<unknown>): Promise<ApiError> {
  try {
    await promise;
  } catch (error) {
    expect(error).toBeInstanceOf(ApiError);
    return error as ApiError;
  }
  throw new Error("expected a rejection");
}

describe("request", () => {
  it("builds the URL, the headers and the JSON body", async () => {
    const { transport, api } = setup();
    transport.next({ body: envelope({ ok: 1 }) });
    await api.punishments.create("g1", { username: "Ava", type: "Warning", reason: "RDM" });
    const [sent] = transport.sent;
    expect(sent?.url).toBe("https://api.test/v1/servers/g1/punishments");
    expect(sent?.method).toBe("POST");
    expect(sent?.headers).toEqual({
      accept: "application/json",
      "x-session": "tok-1",
      "content-type": "application/json",
      "idempotency-key": "key-1",
    });
    expect(JSON.parse(sent?.body ?? "")).toEqual({ username: "Ava", type: "Warning", reason: "RDM" });
    expect(sent?.connectTimeoutMs).toBe(10_000);
  });

  it("leaves out undefined query values and the query string when nothing remains", async () => {
    const { transport, api } = setup({ value: null });
    await api.shifts.types("g1");
    await api.punishments.list("g1", { username: "Ava", limit: 25 });
    expect(transport.sent.map((request) => request.url)).toEqual([
      "https://api.test/v1/servers/g1/shifts/types",
      "https://api.test/v1/servers/g1/punishments?username=Ava&limit=25",
    ]);
    expect(transport.sent[0]?.headers["x-session"]).toBeUndefined();
  });

  it("gives each call of an idempotent operation its own key", async () => {
    const { transport, api } = setup();
    await api.erlc.command("g1", ":h hi");
    await api.erlc.command("g1", ":h hi");
    await api.shifts.start("g1", "u1");
    const keys = transport.sent.map((request) => request.headers["idempotency-key"]);
    expect(new Set(keys).size).toBe(3);
    expect(JSON.parse(transport.sent[2]?.body ?? "")).toEqual({ userId: "u1" });
  });

  it("resolves a 204 without reading a body", async () => {
    const { transport, api } = setup();
    transport.next({ status: 204, body: null });
    await expect(api.punishments.remove("g1", "p1")).resolves.toBeUndefined();
    expect(transport.sent[0]?.method).toBe("DELETE");
  });

  it("turns a 502 with an HTML body into UNEXPECTED_RESPONSE, logged once at error level", async () => {
    const { transport, api, log } = setup();
    for (let i = 0; i < 3; i += 1)
      transport.next({ status: 502, statusText: "Bad Gateway", body: "<html>bad gateway</html>" });
    for (let i = 0; i < 3; i += 1) {
      const error = await rejection(api.erlc.snapshot("g1"));
      expect(error.status).toBe(502);
      expect(error.code).toBe("UNEXPECTED_RESPONSE");
      expect(error.message).toBe("Unexpected response from Jix");
      expect(error.body.error).toBe("Bad Gateway");
    }
    expect(log.lines).toEqual([
      { level: "error", text: "GET /v1/servers/g1/erlc/snapshot failed: 502 UNEXPECTED_RESPONSE" },
    ]);
  });

  it("makes an ApiError of a JSON error body, logged at warn level, and logs again after a success", async () => {
    const { transport, api, log } = setup();
    transport.next({ status: 400, body: serviceError("BAD_REASON", "Give a reason.") });
    const error = await rejection(api.punishments.types("g1"));
    expect(error.message).toBe("Give a reason.");
    expect(failureText(error)).toBe("Give a reason.");
    transport.next({ body: envelope([]) });
    await api.punishments.types("g1");
    transport.next({ status: 400, body: serviceError("BAD_REASON", "Give a reason.") });
    await rejection(api.punishments.types("g1"));
    expect(log.lines).toEqual([
      { level: "warn", text: "GET /v1/servers/g1/punishments/types failed: 400 BAD_REASON" },
      { level: "warn", text: "GET /v1/servers/g1/punishments/types failed: 400 BAD_REASON" },
    ]);
  });

  it("counts a JSON body without both code and detail as unexpected", async () => {
    const { transport, api } = setup();
    transport.next({ status: 500, statusText: "Internal Server Error", body: '{"code":"X"}' });
    expect((await rejection(api.members.get("g1", "m1"))).code).toBe("UNEXPECTED_RESPONSE");
  });

  it("does not take a success whose body is no JSON for a result", async () => {
    const { transport, api } = setup();
    transport.next({ status: 200, body: "<html>captive portal</html>" });
    expect((await rejection(api.sessions.active("g1"))).code).toBe("UNEXPECTED_RESPONSE");
  });

  it("reports a transport failure as NETWORK_ERROR with its cause, once until a success", async () => {
    const { transport, api, log } = setup();
    transport.next({ throws: "connection refused" }).next({ throws: "connection refused" });
    const error = await rejection(api.erlc.snapshot("g1"));
    expect(error.status).toBe(0);
    expect(error.code).toBe("NETWORK_ERROR");
    expect(error.message).toBe("Jix could not be reached");
    expect(failureText(new Error("x"))).toBe("Jix could not be reached. Check your connection.");
    await rejection(api.erlc.snapshot("g1"));
    expect(log.texts()).toEqual([
      "GET /v1/servers/g1/erlc/snapshot failed: 0 NETWORK_ERROR (Error: connection refused)",
    ]);
  });

  it("shares two identical GETs under way, but never a POST", async () => {
    const { transport, api } = setup();
    let release: (() => void) | null = null;
    transport.next(
      () => new Promise((resolve) => (release = () => resolve({ body: envelope({ status: { name: "A" } }) }))),
    );
    const first = api.erlc.snapshot("g1");
    const second = api.erlc.snapshot("g1");
    await Promise.resolve();
    await Promise.resolve();
    release!();
    expect(await first).toEqual(await second);
    expect(transport.sent).toHaveLength(1);
    await Promise.all([api.auth.logout(), api.auth.logout()]);
    expect(transport.sent).toHaveLength(3);
  });

  it("never hands one user's pending reply to the next user", async () => {
    const { transport, api, token } = setup();
    transport.next(
      () => new Promise((resolve) => setTimeout(() => resolve({ body: envelope(["old user's servers"]) }), 5)),
    );
    transport.next({ body: envelope(["new user's servers"]) });
    const old = api.auth.servers();
    token.value = "tok-2";
    const fresh = api.auth.servers();
    expect(await fresh).toEqual(["new user's servers"]);
    expect(await old).toEqual(["old user's servers"]);
    expect(transport.sent.map((request) => request.headers["x-session"])).toEqual(["tok-1", "tok-2"]);
  });

  it("aborts a request after 20 seconds", async () => {
    const { vi } = await import("vitest");
    vi.useFakeTimers();
    try {
      const { transport, api } = setup();
      transport.next(
        (request) =>
          new Promise((_, reject) => request.signal?.addEventListener("abort", () => reject(new Error("aborted")))),
      );
      const call = rejection(api.shifts.active("g1"));
      await vi.advanceTimersByTimeAsync(19_999);
      expect(transport.sent[0]?.signal?.aborted).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      expect((await call).code).toBe("NETWORK_ERROR");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("stream", () => {
  it("asks for an event stream, hands over frames and ends with STREAM_CLOSED (not logged)", async () => {
    const { transport, api, log } = setup();
    transport.next({
      chunks: ['event: join\ndata: {"player":{"username":"A', 'va"}}\n\nevent: heartbeat\ndata: {}\n\n'],
    });
    const frames: unknown[] = [];
    const ended = new Promise<ApiError>((resolve) => api.erlc.stream("g1", (frame) => frames.push(frame), resolve));
    const error = await ended;
    expect(error.code).toBe("STREAM_CLOSED");
    expect(error.message).toBe("The live feed closed");
    expect(frames).toEqual([
      { event: "join", data: { player: { username: "Ava" } } },
      { event: "heartbeat", data: {} },
    ]);
    expect(transport.sent[0]?.headers).toEqual({ accept: "text/event-stream", "x-session": "tok-1" });
    expect(log.lines).toEqual([]);
  });

  it("reports a failed read under STREAM <path> and a refused stream with the service's error", async () => {
    const { transport, api, log } = setup();
    transport.next({ chunks: [], error: "socket hang up" });
    const first = await new Promise<ApiError>((resolve) => api.erlc.stream("g1", () => undefined, resolve));
    expect(first.code).toBe("NETWORK_ERROR");
    transport.next({ status: 403, body: serviceError("FORBIDDEN", "Not staff.") });
    const second = await new Promise<ApiError>((resolve) => api.erlc.stream("g1", () => undefined, resolve));
    expect(second.code).toBe("FORBIDDEN");
    expect(log.texts()).toEqual([
      "STREAM /v1/servers/g1/events/stream failed: 0 NETWORK_ERROR (Error: socket hang up)",
      "STREAM /v1/servers/g1/events/stream failed: 403 FORBIDDEN",
    ]);
  });

  it("calls neither handler after close", async () => {
    const { transport, api } = setup();
    transport.next({ chunks: ["event: join\ndata: 1\n\n", "event: join\ndata: 2\n\n"] });
    const frames: unknown[] = [];
    let ended = false;
    const handle = api.erlc.stream(
      "g1",
      (frame) => {
        frames.push(frame);
        handle.close();
      },
      () => (ended = true),
    );
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(frames).toHaveLength(1);
    expect(ended).toBe(false);
  });
});

describe("a session turned down", () => {
  it.each([
    { name: "a 401 to a signed-in call", status: 401, token: "tok-1", told: ["tok-1"] },
    { name: "a 401 to a call without a token", status: 401, token: null, told: [] },
    { name: "a 403 to a signed-in call", status: 403, token: "tok-1", told: [] },
  ])("tells the listeners about $name", async ({ status, token, told }) => {
    const { transport, client, api } = setup({ value: token });
    const heard: string[] = [];
    client.onSessionRejected((rejected) => heard.push(rejected));
    transport.next({ status, body: serviceError("UNAUTHORIZED", "Your session has ended.") });
    await rejection(api.shifts.active("g1"));
    expect(heard).toEqual(told);
  });

  it("tells them about a 401 to the live stream, and nothing after unsubscribing", async () => {
    const { transport, client } = setup();
    const heard: string[] = [];
    const stop = client.onSessionRejected((rejected) => heard.push(rejected));
    transport.next({ status: 401, body: serviceError("UNAUTHORIZED", "Gone") });
    const ended = new Promise((done) => client.stream("/v1/servers/g1/events/stream", () => undefined, done));
    await ended;
    expect(heard).toEqual(["tok-1"]);
    stop();
    transport.next({ status: 401, body: serviceError("UNAUTHORIZED", "Gone") });
    await rejection(client.request({ method: "GET", path: "/v1/oauth/servers" }));
    expect(heard).toEqual(["tok-1"]);
  });
});
