// The dropdown menus of the title bar, on the popover tokens.

import * as Dropdown from "@radix-ui/react-dropdown-menu";
import type { ComponentProps } from "react";
import { cn } from "../../shared/ui/cn";

export const MenuRoot = Dropdown.Root;
export const MenuTrigger = Dropdown.Trigger;

export function MenuContent({ className, ...props }: ComponentProps<typeof Dropdown.Content>) {
  return (
    <Dropdown.Portal>
      <Dropdown.Content
        sideOffset={6}
        collisionPadding={8}
        className={cn(
          "z-[var(--jx-z-popover)] min-w-[220px] rounded-inner border border-border bg-popover p-1.5 shadow-pop outline-none data-[state=open]:animate-[jx-step-in_var(--jx-fast)_var(--jx-ease)]",
          className,
        )}
        {...props}
      />
    </Dropdown.Portal>
  );
}

export function MenuItem({ className, danger, ...props }: ComponentProps<typeof Dropdown.Item> & { danger?: boolean }) {
  return (
    <Dropdown.Item
      className={cn(
        "flex h-8 cursor-default items-center gap-2.5 rounded-[8px] px-2.5 text-sm text-ink-2 outline-none select-none data-[highlighted]:bg-surface-hover data-[highlighted]:text-ink [&_svg]:text-ink-3",
        danger && "text-bad data-[highlighted]:bg-bad-soft data-[highlighted]:text-bad [&_svg]:text-bad",
        className,
      )}
      {...props}
    />
  );
}

export function MenuRule() {
  return <Dropdown.Separator className="my-1.5 h-px bg-hairline" />;
}

export const MenuLabel = Dropdown.Label;
