import { Search, X } from "lucide-react";
import { forwardRef, type KeyboardEvent } from "react";
import { cn } from "../../shared/ui/cn";

/** A search box with a clear button; Escape clears it, or leaves it when already empty. */
export const SearchField = forwardRef<
  HTMLInputElement,
  { value: string; onChange: (value: string) => void; placeholder: string; className?: string }
>(function SearchField({ value, onChange, placeholder, className }, ref) {
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Escape") return;
    if (value) {
      event.preventDefault();
      event.stopPropagation();
      onChange("");
    } else event.currentTarget.blur();
  };
  return (
    <label className={cn("relative flex h-9 min-w-0 items-center", className)}>
      <Search size={14} aria-hidden className="pointer-events-none absolute left-3 text-ink-4" />
      <input
        ref={ref}
        type="search"
        autoComplete="off"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKey}
        className="h-full w-full rounded-field border border-border bg-surface-sunken pr-8 pl-8.5 text-sm text-ink outline-none placeholder:text-ink-4 focus:border-border-strong focus:bg-field-focus [&::-webkit-search-cancel-button]:hidden"
      />
      {value && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={() => onChange("")}
          className="absolute right-1.5 grid size-6 place-items-center rounded-full text-ink-3 hover:bg-surface-hover hover:text-ink"
        >
          <X size={13} aria-hidden />
        </button>
      )}
    </label>
  );
});
