import { describe, expect, it } from "vitest";
import { envelope, FakeTransport, MemoryLog, serviceError } from "../../test-support/fake-transport";
import { ApiClient } from "./client";
import { GameCallPause } from "./game-call-pause";
import { makeOperations } from "./operations";

function setup() {
  const transport = new FakeTransport();
  const log = new MemoryLog();
  let now = 1_000_000;
  const client = new ApiClient({
    baseUrl: "https://api.test",
    sessionToken: () => "t",
    transport: transport.transport,
    log: () => undefined,
  });
  const pause = new GameCallPause(log.log, () => now);
  const api = makeOperations(client, pause, () => "k");
  return { transport, log, pause, api, advance: (ms: number) => (now += ms) };
}

const limited = { status: 429, body: serviceError("ERLC_RATE_LIMITED", "Slow down.") };

describe("game-call pause", () => {
  it("waits 30, 60 and 120 seconds for repeated rate limits, logs once, resets for another code and resumes", async () => {
    const { transport, log, pause, api, advance } = setup();
    const waits: Array<number | null> = [];
    for (let i = 0; i < 3; i += 1) {
      transport.next(limited);
      await expect(api.erlc.snapshot("g1")).rejects.toMatchObject({ code: "ERLC_RATE_LIMITED" });
      waits.push(pause.waitOf("g1"));
      advance(pause.waitOf("g1") ?? 0);
    }
    expect(waits).toEqual([30_000, 60_000, 120_000]);
    transport.next({ status: 403, body: serviceError("ERLC_KEY_MISSING", "Add a key.") });
    await expect(api.erlc.players("g1")).rejects.toMatchObject({ code: "ERLC_KEY_MISSING" });
    expect(pause.waitOf("g1")).toBe(30_000);
    advance(30_000);
    transport.next({ body: envelope([]) });
    await api.erlc.players("g1");
    expect(pause.waitOf("g1")).toBeNull();
    expect(log.texts()).toEqual([
      "ER:LC requests for g1 paused: ERLC_RATE_LIMITED",
      "ER:LC requests for g1 paused: ERLC_KEY_MISSING",
      "ER:LC requests for g1 resumed",
    ]);
  });

  it("fails a paused server's calls at once without a request, leaving other servers alone", async () => {
    const { transport, api } = setup();
    transport.next(limited);
    const first = await api.erlc.snapshot("g1").catch((error: unknown) => error);
    await expect(api.erlc.players("g1")).rejects.toBe(first);
    await expect(api.erlc.command("g1", ":m hi")).rejects.toBe(first);
    expect(transport.sent).toHaveLength(1);
    await api.erlc.players("g2");
    expect(transport.sent.map((request) => request.url)).toEqual([
      "https://api.test/v1/servers/g1/erlc/snapshot",
      "https://api.test/v1/servers/g2/erlc/players",
    ]);
  });

  it("caps the wait at ten minutes and leaves the pause alone for other failures", async () => {
    const { transport, pause, api, advance } = setup();
    for (let i = 0; i < 7; i += 1) {
      transport.next(limited);
      await api.erlc.snapshot("g1").catch(() => undefined);
      advance(pause.waitOf("g1") ?? 0);
    }
    expect(pause.waitOf("g1")).toBe(600_000);
    transport.next({ status: 500, body: serviceError("INTERNAL", "Oops.") });
    await api.erlc.snapshot("g1").catch(() => undefined);
    expect(pause.waitOf("g1")).toBe(600_000);
  });

  it("ends a pause when resumed by the live feed, and only the game calls pass through it", async () => {
    const { transport, pause, api } = setup();
    transport.next(limited);
    await api.erlc.snapshot("g1").catch(() => undefined);
    await api.punishments.types("g1");
    api.erlc.resume("g1");
    expect(pause.waitOf("g1")).toBeNull();
    await api.erlc.snapshot("g1");
    expect(transport.sent).toHaveLength(3);
  });
});
