import type { ComponentProps } from "react";
import { cn } from "../../shared/ui/cn";

export const fieldClass =
  "w-full rounded-field border border-border bg-surface-sunken px-3 text-md text-ink outline-none transition-colors duration-[var(--jx-fast)] placeholder:text-ink-4 focus:border-border-strong focus:bg-field-focus aria-[invalid=true]:border-[var(--jx-bad-field)]";

// The web engine's own suggestion lists are off: they open over the form and a click beside
// them can replace what was typed.
export function TextInput({ className, ...props }: ComponentProps<"input">) {
  return <input autoComplete="off" className={cn(fieldClass, "h-9", className)} {...props} />;
}

export function TextArea({ className, ...props }: ComponentProps<"textarea">) {
  return (
    <textarea
      autoComplete="off"
      className={cn(fieldClass, "min-h-[84px] resize-none py-2 leading-[1.45]", className)}
      {...props}
    />
  );
}

export function FieldLabel({ children, htmlFor }: { children: string; htmlFor: string }) {
  return (
    <label htmlFor={htmlFor} className="mb-1.5 block text-xs font-medium text-ink-3">
      {children}
    </label>
  );
}
