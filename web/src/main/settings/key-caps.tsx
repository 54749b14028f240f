import { cn } from "../../shared/ui/cn";

export function KeyCap({ text, dashed }: { text: string; dashed?: boolean }) {
  const wide = text.length > 1;
  return (
    <kbd
      className={cn(
        "inline-grid h-6 min-w-6 place-items-center rounded-[7px] font-sans font-medium tabular-nums transition-colors duration-[var(--jx-fast)]",
        wide ? "px-[7px] text-[11px]" : "px-1.5 text-[12px]",
        dashed
          ? "border border-dashed border-border-strong text-ink-4"
          : "border border-border-strong bg-control-hover text-ink-2 shadow-[inset_0_-1px_0_var(--jx-border)] group-hover:border-focus group-hover:text-ink",
      )}
    >
      {text}
    </kbd>
  );
}
