import { describe, expect, it } from "vitest";
import {
  PULSE_LOWEST,
  PULSE_PERIOD_MS,
  PULSE_STEPS,
  pulseSchedule,
  smoothPulseOpacity,
  steppedPulseAt,
} from "./pulse-steps";

const schedule = pulseSchedule();
const halfStep = (1 - PULSE_LOWEST) / PULSE_STEPS / 2;

describe("stepped pulse", () => {
  it("goes down to the lowest opacity and back up in as many steps each way", () => {
    expect(schedule).toHaveLength(2 * PULSE_STEPS);
    expect(schedule[PULSE_STEPS - 1]?.opacity).toBeCloseTo(PULSE_LOWEST);
    expect(schedule.at(-1)?.opacity).toBeCloseTo(1);
    const times = schedule.map((step) => step.atMs);
    expect(times).toEqual([...times].sort((a, b) => a - b));
    expect(new Set(times).size).toBe(times.length);
    expect(times[0]).toBeGreaterThan(0);
    expect(times.at(-1)).toBeLessThan(PULSE_PERIOD_MS);
  });

  it.each([0, 1, 37, 250, 500, 733, 999, 1000, 1001, 1400, 1999, 2000, 2500, 61_234])(
    "stays within half a step of the frame-by-frame pulse at %i ms",
    (elapsedMs) => {
      const { opacity } = steppedPulseAt(schedule, elapsedMs);
      expect(Math.abs(opacity - smoothPulseOpacity(elapsedMs))).toBeLessThanOrEqual(halfStep + 1e-6);
    },
  );

  it("holds each step until the next one is due", () => {
    let elapsed = 0;
    const seen: number[] = [];
    while (elapsed < 2 * PULSE_PERIOD_MS) {
      const { opacity, holdMs } = steppedPulseAt(schedule, elapsed);
      expect(holdMs).toBeGreaterThan(0);
      seen.push(opacity);
      elapsed += holdMs;
    }
    expect(seen).toHaveLength(4 * PULSE_STEPS + 1);
  });
});
