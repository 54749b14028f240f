import { useReducedMotion } from "motion/react";
import { useLayoutEffect, type RefObject } from "react";
import { entranceFrames, type EntranceFrame } from "./entrance-steps";

const moving = entranceFrames(true);
const still = entranceFrames(false);

function apply(element: HTMLElement, frame: EntranceFrame) {
  element.style.opacity = frame.opacity === 1 ? "" : String(frame.opacity);
  element.style.transform = frame.y === 0 && frame.scale === 1 ? "" : `translateY(${frame.y}px) scale(${frame.scale})`;
}

/** Plays the card's entrance (see entrance-steps) once, from when it mounts. */
export function useEntrance(ref: RefObject<HTMLElement | null>) {
  const reduced = useReducedMotion() === true;
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const frames = reduced ? still : moving;
    const started = performance.now();
    let timer: number | null = null;
    let next = 0;
    const show = () => {
      timer = null;
      const elapsed = performance.now() - started;
      // A late timer skips the frames it missed, as a busy display would.
      while (next + 1 < frames.length && frames[next + 1]!.atMs <= elapsed) next += 1;
      apply(element, frames[next]!);
      next += 1;
      if (next < frames.length) timer = window.setTimeout(show, Math.max(0, frames[next]!.atMs - elapsed));
    };
    show();
    return () => {
      if (timer !== null) window.clearTimeout(timer);
      apply(element, frames.at(-1)!);
    };
  }, [ref, reduced]);
}
