import * as RadixSwitch from "@radix-ui/react-switch";
import { cn } from "../../shared/ui/cn";

/** A 42 × 24 switch whose 18 px knob travels 18 px. */
export function Switch({
  checked,
  onChange,
  label,
  disabled,
}: {
  checked: boolean;
  onChange: (checked: boolean) => void;
  label: string;
  disabled?: boolean;
}) {
  return (
    <RadixSwitch.Root
      checked={checked}
      onCheckedChange={onChange}
      aria-label={label}
      disabled={disabled}
      className={cn(
        "relative inline-flex h-6 w-[42px] shrink-0 items-center rounded-control border border-border bg-control-hover outline-none transition-colors duration-[var(--jx-fast)] focus-visible:ring-2 focus-visible:ring-focus disabled:opacity-50 data-[state=checked]:border-transparent data-[state=checked]:bg-good",
      )}
    >
      <RadixSwitch.Thumb className="block size-[18px] translate-x-[2px] rounded-full bg-ink shadow-[0_1px_3px_#0008] transition-transform duration-[var(--jx-fast)] ease-jx data-[state=checked]:translate-x-[20px] data-[state=checked]:bg-ink-inverse" />
    </RadixSwitch.Root>
  );
}
