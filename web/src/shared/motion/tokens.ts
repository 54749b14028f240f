// Motion tokens for the animation library: springs, curves, blur filters and staggers.
import type { Transition, Variants } from "motion/react";

export const springs = {
  snappy: { type: "spring", stiffness: 420, damping: 38, mass: 0.9 },
  smooth: { type: "spring", stiffness: 260, damping: 32, mass: 1 },
  press: { type: "spring", stiffness: 700, damping: 34, mass: 0.6 },
} as const satisfies Record<string, Transition>;

export const curves = {
  standard: [0.32, 0.72, 0, 1],
  exit: [0.4, 0, 1, 1],
} as const;

export const durations = { fast: 0.18, base: 0.26 } as const;

export const blurs = { none: "blur(0px)", soft: "blur(8px)" } as const;

export const staggers = { tight: 0.038, base: 0.07, lead: 0.12 } as const;

/** Replaces every state's blur with none, for users who ask for reduced motion. */
export function withoutBlur(variants: Variants): Variants {
  const still: Variants = {};
  for (const [name, state] of Object.entries(variants)) {
    still[name] =
      typeof state === "object" && state !== null && "filter" in state ? { ...state, filter: blurs.none } : state;
  }
  return still;
}

export const cardVariants: Variants = {
  hidden: { opacity: 0, scale: 0.94, filter: blurs.soft },
  shown: { opacity: 1, scale: 1, filter: blurs.none, transition: springs.snappy },
  gone: { opacity: 0, scale: 0.97, filter: blurs.soft, transition: { duration: durations.fast, ease: curves.exit } },
};

export const listVariants: Variants = {
  hidden: {},
  shown: { transition: { delayChildren: staggers.lead, staggerChildren: staggers.base } },
};

export const listItemVariants: Variants = {
  hidden: { opacity: 0, y: 6, filter: blurs.soft },
  shown: { opacity: 1, y: 0, filter: blurs.none, transition: springs.smooth },
};

export const iconVariants: Variants = {
  hidden: { opacity: 0, scale: 0.6, filter: blurs.soft },
  shown: { opacity: 1, scale: 1, filter: blurs.none, transition: springs.snappy },
};
