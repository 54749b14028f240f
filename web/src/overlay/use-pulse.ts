import { useReducedMotion } from "motion/react";
import { useEffect, type RefObject } from "react";
import { PULSE_PERIOD_MS, pulseSchedule, steppedPulseAt } from "./pulse-steps";

const schedule = pulseSchedule();

/**
 * Pulses the element's opacity in steps (see pulse-steps), from when it mounts. Nothing
 * runs while the page is hidden or the user asks for reduced motion.
 */
export function usePulse(ref: RefObject<HTMLElement | null>) {
  const reduced = useReducedMotion() === true;
  useEffect(() => {
    const element = ref.current;
    if (!element || reduced) return;
    const started = performance.now();
    let timer: number | null = null;
    const show = () => {
      timer = null;
      if (document.visibilityState === "hidden") return;
      const { opacity, holdMs } = steppedPulseAt(schedule, performance.now() - started, PULSE_PERIOD_MS);
      // A write of the shade already shown still costs a rendering (the first step, at
      // mount, is full opacity, which the bar has without a style of its own).
      const shade = String(opacity);
      if ((element.style.opacity || "1") !== shade) element.style.opacity = shade;
      timer = window.setTimeout(show, Math.max(1, holdMs));
    };
    const onVisibility = () => {
      if (timer === null) show();
    };
    document.addEventListener("visibilitychange", onVisibility);
    show();
    return () => {
      if (timer !== null) window.clearTimeout(timer);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [ref, reduced]);
}
