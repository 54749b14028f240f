import type { ReactNode } from "react";
import { cn } from "../../shared/ui/cn";
import { TruncatedText } from "../../shared/ui/truncated-text";

/** One card of the Mod Panel: a heading line with optional side content, then the body. */
export function PanelCard({
  title,
  aside,
  sub,
  children,
  className,
  label,
}: {
  title: string;
  aside?: ReactNode;
  sub?: string;
  children: ReactNode;
  className?: string;
  label?: string;
}) {
  return (
    <section aria-label={label} className={cn("min-w-0 rounded-card border border-border bg-surface", className)}>
      <header className="flex min-h-[52px] items-center justify-between gap-3 px-4 pt-3 pb-2">
        <div className="min-w-0">
          <TruncatedText
            as="h2"
            text={title}
            className="font-heading text-lg font-medium tracking-[-0.02em] text-ink"
          />
          {sub && <TruncatedText as="p" text={sub} className="text-xs text-ink-3" />}
        </div>
        {aside}
      </header>
      <div className="px-4 pb-4">{children}</div>
    </section>
  );
}

export function Placeholder({ rows = 3 }: { rows?: number }) {
  return (
    <div className="grid grid-cols-1 gap-2" aria-label="Loading">
      {Array.from({ length: rows }, (_, row) => (
        <div key={row} className="flex items-center gap-3 rounded-inner bg-surface-raised px-3 py-2.5">
          <span className="size-8 animate-pulse rounded-[10px] bg-control-hover motion-reduce:animate-none" />
          <span
            className="h-2.5 animate-pulse rounded-control bg-control-hover motion-reduce:animate-none"
            style={{ width: `${38 + ((row * 17) % 40)}%` }}
          />
        </div>
      ))}
    </div>
  );
}

export function EmptyState({
  title,
  body,
  tone = "neutral",
}: {
  title: string;
  body?: string | null;
  tone?: "neutral" | "warn";
}) {
  return (
    <div className="rounded-inner border border-dashed border-border px-4 py-6 text-center">
      <p className={cn("text-sm font-medium [overflow-wrap:anywhere]", tone === "warn" ? "text-warn" : "text-ink-2")}>
        {title}
      </p>
      {body && <p className="mt-1 text-xs text-ink-3 [overflow-wrap:anywhere]">{body}</p>}
    </div>
  );
}
