// The placeholder bars' pulse: opacity from 1 down to 0.5 and back every 2 s, each half
// on the ease-in-out curve (0.4, 0, 0.6, 1). Drawn frame by frame it makes the page render
// sixty times a second for as long as a bar is on screen, which without a GPU costs a
// good share of a processor while a name is being read. The bar's colour (the control
// tone on the card surface) only takes about eight shades over that range, so the pulse
// moves in eight steps each way, each at the moment the curve passes halfway to it: the
// same shades at the same times, about sixteen renderings a cycle instead of 120.
import { cubicBezier } from "motion/react";

export const PULSE_PERIOD_MS = 2_000;
export const PULSE_LOWEST = 0.5;
export const PULSE_STEPS = 8;

const halfCurve = cubicBezier(0.4, 0, 0.6, 1);

export interface PulseStep {
  /** Time within the period, milliseconds. */
  atMs: number;
  opacity: number;
}

/** The share of a half period (0 to 1) after which the curve reaches `progress`. */
function timeOfProgress(progress: number): number {
  let low = 0;
  let high = 1;
  for (let i = 0; i < 40; i += 1) {
    const middle = (low + high) / 2;
    if (halfCurve(middle) < progress) low = middle;
    else high = middle;
  }
  return (low + high) / 2;
}

/** The opacity the frame-by-frame pulse has `elapsedMs` after it started. */
export function smoothPulseOpacity(elapsedMs: number, periodMs = PULSE_PERIOD_MS): number {
  const phase = (((elapsedMs % periodMs) + periodMs) % periodMs) / periodMs;
  const down = phase < 0.5;
  const eased = halfCurve(down ? phase * 2 : phase * 2 - 1);
  const depth = 1 - PULSE_LOWEST;
  return down ? 1 - depth * eased : PULSE_LOWEST + depth * eased;
}

/** The steps of one period, in order: down to the lowest opacity, then back up to 1. */
export function pulseSchedule(periodMs = PULSE_PERIOD_MS, steps = PULSE_STEPS): PulseStep[] {
  const half = periodMs / 2;
  const step = (1 - PULSE_LOWEST) / steps;
  const schedule: PulseStep[] = [];
  for (let k = 1; k <= steps; k += 1)
    schedule.push({ atMs: half * timeOfProgress((k - 0.5) / steps), opacity: 1 - k * step });
  for (let k = 1; k <= steps; k += 1) {
    schedule.push({ atMs: half + half * timeOfProgress((k - 0.5) / steps), opacity: PULSE_LOWEST + k * step });
  }
  return schedule;
}

/** The stepped opacity at `elapsedMs`, and how long it holds. */
export function steppedPulseAt(schedule: PulseStep[], elapsedMs: number, periodMs = PULSE_PERIOD_MS) {
  const within = ((elapsedMs % periodMs) + periodMs) % periodMs;
  // Before the first step of a period the last one (back at full opacity) still holds.
  let current: PulseStep = { atMs: 0, opacity: 1 };
  for (const step of schedule) {
    if (step.atMs > within) return { opacity: current.opacity, holdMs: step.atMs - within };
    current = step;
  }
  const first = schedule[0]?.atMs ?? 0;
  return { opacity: current.opacity, holdMs: periodMs - within + first };
}
