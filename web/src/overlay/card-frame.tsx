import { useRef, type ComponentProps } from "react";
import { cn } from "../shared/ui/cn";
import { usePulse } from "./use-pulse";

/**
 * The shell shared by the main card and the side panels: radius, surface and inner line.
 * The line is a border on a layer over the content, not an inset shadow: the two look the
 * same, and without a GPU the shadow made every repaint of the card a third dearer.
 */
export function CardFrame({ className, ...props }: ComponentProps<"section">) {
  return (
    <section
      className={cn(
        "pointer-events-auto relative shrink-0 overflow-hidden rounded-card bg-surface after:pointer-events-none after:absolute after:inset-0 after:rounded-[inherit] after:border after:border-border after:content-['']",
        className,
      )}
      {...props}
    />
  );
}

export function CardHeader({ className, ...props }: ComponentProps<"header">) {
  return (
    <header className={cn("flex h-[44px] items-center gap-2 border-b border-hairline px-3", className)} {...props} />
  );
}

export function PulseBar({ className }: { className?: string }) {
  const bar = useRef<HTMLSpanElement>(null);
  usePulse(bar);
  return <span ref={bar} aria-hidden className={cn("block h-2.5 rounded-control bg-control-hover", className)} />;
}
