import { cva, type VariantProps } from "class-variance-authority";
import type { ReactNode } from "react";
import { cn } from "./cn";

const chipVariants = cva("inline-flex h-5 items-center gap-1 rounded-control border px-2 text-xs font-medium", {
  variants: {
    tone: {
      good: "border-good-line bg-good-soft text-good",
      warn: "border-warn-line bg-warn-soft text-warn",
      bad: "border-bad-line bg-bad-soft text-bad",
      neutral: "border-border bg-control-hover text-ink-2",
      muted: "border-border bg-control text-ink-3",
    },
    fit: {
      /** Beside other content on one line: keeps its width and its text on one line. */
      line: "shrink-0 whitespace-nowrap",
      /** One of a wrapping row of chips. */
      flow: "",
    },
  },
  defaultVariants: { tone: "neutral", fit: "line" },
});

type ChipProps = VariantProps<typeof chipVariants> & { children: ReactNode; className?: string };

/** A small rounded label for a state or a fact. */
export function Chip({ tone, fit, children, className }: ChipProps) {
  return <span className={cn(chipVariants({ tone, fit }), className)}>{children}</span>;
}
