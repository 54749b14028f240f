import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BootGate, progressPercent, splashText, type GateCommands, type GateFeed } from "./boot-gate-machine";

const clock = {
  now: () => Date.now(),
  setTimeout: (run: () => void, ms: number) => setTimeout(run, ms),
  clearTimeout: (timer: unknown) => clearTimeout(timer as number),
};

const never = () => new Promise<never>(() => undefined);
const feed = (change: Partial<GateFeed> = {}): GateFeed => ({
  serverId: null,
  serverLabel: null,
  expected: false,
  connected: false,
  ...change,
});

function gate(commands: Partial<GateCommands>) {
  const machine = new BootGate({ checkUpdate: async () => null, installUpdate: never, ...commands }, clock);
  return machine;
}

describe("boot gate", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(0);
  });
  afterEach(() => void vi.useRealTimers());

  it("shows the splash for at least 900 ms without a server", async () => {
    const machine = gate({});
    machine.start();
    machine.setFeed(feed());
    await vi.advanceTimersByTimeAsync(899);
    expect(machine.snapshot()).toMatchObject({ kind: "loading", splash: true, ready: false });
    await vi.advanceTimersByTimeAsync(1);
    expect(machine.snapshot()).toMatchObject({ splash: false, ready: true });
  });

  it("gives a hanging update check 6 s, then waits at most 5 s for the feed", async () => {
    const machine = gate({ checkUpdate: never });
    machine.start();
    machine.setFeed(feed({ serverId: "g1", serverLabel: "River City", expected: true }));
    await vi.advanceTimersByTimeAsync(5_999);
    expect(splashText(machine.snapshot(), "River City")).toBe("Checking for updates");
    await vi.advanceTimersByTimeAsync(1);
    expect(splashText(machine.snapshot(), "River City")).toBe("Connecting to River City");
    await vi.advanceTimersByTimeAsync(4_999);
    expect(machine.snapshot().splash).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(machine.snapshot().splash).toBe(false);
  });

  it("closes as soon as the feed connects after 900 ms", async () => {
    const machine = gate({});
    machine.start();
    machine.setFeed(feed({ serverId: "g1", expected: true }));
    await vi.advanceTimersByTimeAsync(1_200);
    expect(machine.snapshot().splash).toBe(true);
    machine.setFeed(feed({ serverId: "g1", expected: true, connected: true }));
    expect(machine.snapshot().splash).toBe(false);
  });

  it("shows the switch splash for at most 3.5 s, or 500 ms after the feed connects", async () => {
    const machine = gate({});
    machine.start();
    machine.setFeed(feed());
    await vi.advanceTimersByTimeAsync(900);
    machine.setFeed(feed({ serverId: "g2", serverLabel: "Fire Dept", expected: true }));
    expect(splashText(machine.snapshot(), "Fire Dept")).toBe("Loading Fire Dept");
    await vi.advanceTimersByTimeAsync(3_499);
    expect(machine.snapshot().splash).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(machine.snapshot().splash).toBe(false);

    machine.setFeed(feed({ serverId: "g3", serverLabel: null, expected: true }));
    expect(splashText(machine.snapshot(), null)).toBe("Loading your server");
    await vi.advanceTimersByTimeAsync(1_000);
    machine.setFeed(feed({ serverId: "g3", expected: true, connected: true }));
    await vi.advanceTimersByTimeAsync(499);
    expect(machine.snapshot().splash).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(machine.snapshot().splash).toBe(false);
  });

  it("installs an offered update and reports progress", async () => {
    let report: (message: unknown) => void = () => undefined;
    const machine = gate({
      checkUpdate: async () => "1.0.3",
      installUpdate: (onProgress) => {
        report = onProgress;
        return never();
      },
    });
    machine.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(splashText(machine.snapshot(), null)).toBe("Downloading the latest version");
    report({ event: "started", total: 2000 });
    report({ event: "progress", downloaded: 999 });
    expect(splashText(machine.snapshot(), null)).toBe("Downloading the latest version · 50%");
    report({ event: "installing" });
    expect(splashText(machine.snapshot(), null)).toBe("Installing. Tavrin will reopen by itself.");
    await vi.advanceTimersByTimeAsync(20_000);
    expect(machine.snapshot().splash).toBe(true);
  });

  it.each([
    [
      "The update was refused (E_UPDATE_SIGNATURE)",
      true,
      "This update can't install by itself. Download the latest version from tavrin.app to keep using Tavrin.",
    ],
    [
      "Something went wrong. Try again. (E_RUNTIME)",
      false,
      "The update didn't download. Check your connection and try again.",
    ],
  ])("keeps the splash after a failed install: %s", async (failure, rejected, text) => {
    const machine = gate({ checkUpdate: async () => "1.0.3", installUpdate: () => Promise.reject(failure) });
    machine.start();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(machine.snapshot()).toMatchObject({ kind: "failed", rejected, splash: true, ready: false });
    expect(splashText(machine.snapshot(), null)).toBe(text);
  });

  it("computes the percent", () => {
    expect(progressPercent(5, null)).toBeNull();
    expect(progressPercent(3000, 2000)).toBe(100);
    expect(progressPercent(1, 3)).toBe(33);
  });
});
