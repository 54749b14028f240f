import { cn } from "../shared/ui/cn";

/** A small key label beside a control, such as "Esc" or "P". */
export function KeyCap({ children, className }: { children: string; className?: string }) {
  return (
    <kbd
      className={cn(
        "inline-grid h-[18px] min-w-[18px] place-items-center rounded-[5px] border border-border bg-control px-1 font-sans text-[10.5px] font-medium leading-none text-ink-3",
        className,
      )}
    >
      {children}
    </kbd>
  );
}
