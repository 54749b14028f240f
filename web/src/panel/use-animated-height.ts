import { animate, useMotionValue, type AnimationPlaybackControls, type MotionValue } from "motion/react";
import { useEffect, useState, type RefObject } from "react";
import { springs } from "../shared/motion/tokens";
import { menuTarget, PanelHeightReporter } from "./panel-height";

/**
 * The menu box's shown height, following the measured content: the first measurement jumps
 * there, later ones spring; the window is told every new whole-pixel height on the way.
 */
export function useAnimatedHeight(
  content: RefObject<HTMLElement | null>,
  report: (windowHeight: number) => void,
): MotionValue<number> {
  const height = useMotionValue(0);
  const [reporter] = useState(() => new PanelHeightReporter(report));
  useEffect(() => {
    const element = content.current;
    if (!element) return;
    let running: AnimationPlaybackControls | null = null;
    const stopFollowing = height.on("change", (value) => reporter.offer(value));
    const follow = () => {
      const target = menuTarget(element.getBoundingClientRect().height);
      if (target === Math.round(height.get())) return;
      running?.stop();
      running = null;
      if (height.get() === 0) {
        height.jump(target);
        reporter.offer(target);
        return;
      }
      running = animate(height, target, springs.smooth);
    };
    const observer = new ResizeObserver(follow);
    observer.observe(element);
    return () => {
      observer.disconnect();
      running?.stop();
      stopFollowing();
    };
  }, [content, height, reporter]);
  return height;
}
