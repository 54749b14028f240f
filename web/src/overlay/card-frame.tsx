import { useRef, type ComponentProps } from "react";
import { cn } from "../shared/ui/cn";
import { usePulse } from "./use-pulse";

/** The shell shared by the main card and the side panels: radius, surface and inner line. */
export function CardFrame({ className, ...props }: ComponentProps<"section">) {
  return (
    <section
      className={cn(
        "pointer-events-auto relative shrink-0 overflow-hidden rounded-card bg-surface after:pointer-events-none after:absolute after:inset-0 after:rounded-[inherit] after:shadow-[inset_0_0_0_1px_var(--jx-border)] after:content-['']",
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
