import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FocusInterval } from "./focus-interval";

const timers = {
  setInterval: (run: () => void, ms: number) => setInterval(run, ms),
  clearInterval: (timer: unknown) => clearInterval(timer as number),
};

describe("focus-aware interval", () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());

  it.each([
    {
      focused: true,
      steps: [
        [1999, 1],
        [1, 2],
        [2000, 3],
      ],
    },
    { focused: false, steps: [[10_000, 1]] },
  ])("starts once whatever the focus (focused: $focused)", ({ focused, steps }) => {
    const run = vi.fn();
    new FocusInterval(run, 2000, timers).start(focused);
    for (const [advance, calls] of steps as [number, number][]) {
      vi.advanceTimersByTime(advance);
      expect(run).toHaveBeenCalledTimes(calls);
    }
  });

  it("stops on blur, runs at once on focus and resumes the period", () => {
    const run = vi.fn();
    const interval = new FocusInterval(run, 3000, timers);
    interval.start(true);
    interval.focusChanged(false);
    vi.advanceTimersByTime(9000);
    expect(run).toHaveBeenCalledTimes(1);
    interval.focusChanged(true);
    expect(run).toHaveBeenCalledTimes(2);
    interval.focusChanged(true);
    expect(run).toHaveBeenCalledTimes(2);
    vi.advanceTimersByTime(3000);
    expect(run).toHaveBeenCalledTimes(3);
    interval.stop();
    interval.focusChanged(true);
    vi.advanceTimersByTime(9000);
    expect(run).toHaveBeenCalledTimes(3);
  });
});
