import { useReducedMotion, type Variants } from "motion/react";
import { useMemo } from "react";
import { withoutBlur } from "./tokens";

/** The shared entrance variants, without their blur when the system asks for reduced motion. */
export function useEntranceVariants(variants: Variants): Variants {
  const reduced = useReducedMotion() === true;
  return useMemo(() => (reduced ? withoutBlur(variants) : variants), [reduced, variants]);
}
