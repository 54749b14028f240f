// The main card's entrance: from opacity 0, 6 px higher and scale 0.985 to its place in
// 0.11 s on the standard curve. Without a GPU the pages are painted on the processor, and each
// frame of an animation repaints the card beside the name being read. So the entrance is set
// from a timer at the display's sixty frames a second, with the values the curve has at those
// frames, and ends at the first frame from which what is left of it is below what a frame
// shows (under a quarter pixel and two shades of 255 of opacity): the same frames at the same
// times, without the last ones that change nothing visible nor the animation library's work.
import { cubicBezier } from "motion/react";
import { curves } from "../shared/motion/tokens";
import { CARD_WIDTH } from "./overlay-layout";

export const ENTRANCE_MS = 110;
export const FRAME_MS = 1000 / 60;
const FROM = { opacity: 0, y: -6, scale: 0.985 };
const standard = cubicBezier(...curves.standard);

export interface EntranceFrame {
  /** Time since the card mounted, milliseconds. */
  atMs: number;
  opacity: number;
  /** Vertical offset in pixels; 0 at rest. */
  y: number;
  scale: number;
}

/** The entrance frame by frame, `moving` false for reduced motion (opacity only). */
export function smoothEntranceAt(elapsedMs: number, moving = true): EntranceFrame {
  const progress = elapsedMs >= ENTRANCE_MS ? 1 : standard(Math.max(0, elapsedMs) / ENTRANCE_MS);
  const rest = 1 - progress;
  return {
    atMs: elapsedMs,
    opacity: progress,
    y: moving && rest > 0 ? FROM.y * rest : 0,
    scale: moving && rest > 0 ? 1 - (1 - FROM.scale) * rest : 1,
  };
}

function visiblyAway(frame: EntranceFrame): boolean {
  return 1 - frame.opacity >= 2 / 255 || Math.abs(frame.y) >= 0.25 || (1 - frame.scale) * CARD_WIDTH >= 0.25;
}

/** The frames to set, in order; the last one is the card at rest. */
export function entranceFrames(moving = true): EntranceFrame[] {
  const frames: EntranceFrame[] = [];
  for (let k = 0; k * FRAME_MS < ENTRANCE_MS; k += 1) {
    const frame = smoothEntranceAt(k * FRAME_MS, moving);
    if (!visiblyAway(frame)) break;
    frames.push(frame);
  }
  frames.push({ ...smoothEntranceAt(ENTRANCE_MS, moving), atMs: frames.length * FRAME_MS });
  return frames;
}
