import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ApiError } from "../../shared/api/api-error";
import type { EventFrame } from "../../shared/live/parse-frames";
import { LiveFeed } from "./live-feed";
import { snapshotRefresher } from "./snapshot-refresher";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function feedHarness() {
  const opens: number[] = [];
  let onFrame: (frame: EventFrame) => void = () => undefined;
  let onEnd: (error: ApiError) => void = () => undefined;
  const delivered: string[] = [];
  const resumed: string[] = [];
  const connected: string[] = [];
  let closed = 0;
  const feed = new LiveFeed("g1", {
    open: (_, frame, end) => {
      opens.push(Date.now());
      onFrame = frame;
      onEnd = end;
      return { close: () => (closed += 1) };
    },
    resume: (id) => resumed.push(id),
    deliver: (frame) => delivered.push(frame.event),
    connected: (id) => connected.push(id),
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
  });
  return {
    feed,
    opens,
    delivered,
    resumed,
    connected,
    closed: () => closed,
    frame: (event: string) => onFrame({ event, data: {} }),
    end: () => onEnd({} as ApiError),
  };
}

describe("live feed", () => {
  it("waits 15, 30, 60, 120, 240, then 300 s between attempts, and a join frame resets the wait", () => {
    const h = feedHarness();
    h.feed.start();
    const waits: number[] = [];
    for (let attempt = 0; attempt < 7; attempt += 1) {
      const before = h.opens.length;
      h.end();
      const wait = h.feed.nextDelay();
      vi.advanceTimersByTime(1);
      const started = Date.now();
      while (h.opens.length === before) vi.advanceTimersByTime(1_000);
      waits.push(Math.round((Date.now() - started + 1) / 1000));
      expect(wait).toBeGreaterThan(0);
    }
    expect(waits).toEqual([15, 30, 60, 120, 240, 300, 300]);
    h.frame("join");
    h.end();
    vi.advanceTimersByTime(14_999);
    const count = h.opens.length;
    vi.advanceTimersByTime(1);
    expect(h.opens.length).toBe(count + 1);
  });

  it("hands every frame on, but only frames other than error mark life and resume the game calls", () => {
    const h = feedHarness();
    h.feed.start();
    h.frame("error");
    expect(h.connected).toEqual([]);
    h.frame("heartbeat");
    h.frame("join");
    expect(h.delivered).toEqual(["error", "heartbeat", "join"]);
    expect(h.resumed).toEqual(["g1", "g1"]);
    expect(h.connected).toEqual(["g1", "g1"]);
  });

  it("stops: closes the stream, cancels a pending reopen and ignores late frames", () => {
    const h = feedHarness();
    h.feed.start();
    h.end();
    h.feed.stop();
    vi.advanceTimersByTime(600_000);
    expect(h.opens).toHaveLength(1);
    h.frame("join");
    expect(h.delivered).toEqual([]);
  });
});

describe("snapshot refresh after live events", () => {
  it("refreshes once, 1.5 s after the first of a burst, and not for heartbeats", () => {
    const refresh = vi.fn();
    const refresher = snapshotRefresher(refresh);
    for (let i = 0; i < 10; i += 1) {
      refresher.onFrame({ event: i % 2 ? "join" : "kill", data: {} });
      vi.advanceTimersByTime(90);
    }
    vi.advanceTimersByTime(1_500 - 900 - 1);
    expect(refresh).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(refresh).toHaveBeenCalledTimes(1);
    refresher.onFrame({ event: "heartbeat", data: {} });
    vi.advanceTimersByTime(5_000);
    expect(refresh).toHaveBeenCalledTimes(1);
    refresher.onFrame({ event: "error", data: {} });
    refresher.cancel();
    vi.advanceTimersByTime(5_000);
    expect(refresh).toHaveBeenCalledTimes(1);
  });
});
