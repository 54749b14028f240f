import { cn } from "../../shared/ui/cn";

/** A row of radio buttons drawn as one pill. */
export function Segmented<T extends string>({
  value,
  options,
  onChange,
  label,
  className,
}: {
  value: T;
  options: readonly { value: T; label: string }[];
  onChange: (value: T) => void;
  label: string;
  className?: string;
}) {
  return (
    <div
      role="radiogroup"
      aria-label={label}
      className={cn("inline-flex rounded-control border border-border bg-surface-sunken p-0.5", className)}
    >
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          role="radio"
          aria-checked={option.value === value}
          onClick={() => onChange(option.value)}
          className={cn(
            "h-7 rounded-control px-3 text-xs font-medium text-ink-3 outline-none transition-colors duration-[var(--jx-fast)] hover:text-ink focus-visible:ring-2 focus-visible:ring-focus",
            option.value === value && "bg-surface-active text-ink shadow-[inset_0_0_0_1px_var(--jx-border)]",
          )}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}
