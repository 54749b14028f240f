// A list of choices that opens under its button (or above it when there is no room),
// driven by the arrow keys, Home, End, Enter, Space, Escape and Tab.

import { Check, ChevronDown } from "lucide-react";
import { useEffect, useId, useLayoutEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { cn } from "../../shared/ui/cn";
import { TruncatedText } from "../../shared/ui/truncated-text";

export interface Choice<T extends string> {
  value: T;
  label: string;
  disabled?: boolean;
}

const GAP = 6;
const ITEM_HEIGHT = 32;
const PADDING = 10;

export function ChoiceList<T extends string>({
  value,
  choices,
  onChange,
  label,
  className,
  size = "md",
  icon,
  disabled,
}: {
  value: T;
  choices: readonly Choice<T>[];
  onChange: (value: T) => void;
  label: string;
  className?: string;
  size?: "sm" | "md";
  icon?: ReactNode;
  disabled?: boolean;
}) {
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const [place, setPlace] = useState<{ left: number; top: number; width: number; above: boolean } | null>(null);
  const button = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const id = useId();
  const chosen = choices.find((choice) => choice.value === value) ?? choices[0];

  useLayoutEffect(() => {
    if (!open || !button.current) return;
    const rect = button.current.getBoundingClientRect();
    const needed = GAP + ITEM_HEIGHT * choices.length + PADDING;
    const below = window.innerHeight - rect.bottom;
    const above = below < needed && rect.top >= needed;
    const width = Math.max(rect.width, 180);
    const left = Math.max(8, Math.min(rect.left, window.innerWidth - 8 - width));
    setPlace({ left, top: above ? rect.top - needed + PADDING - GAP : rect.bottom + GAP, width, above });
  }, [open, choices.length]);

  useEffect(() => {
    if (!open) return;
    const close = () => setOpen(false);
    // A scroll closes the list only once it has moved its button; a scroll event still on
    // its way from before the list opened leaves it be.
    const at = button.current?.getBoundingClientRect();
    const onScroll = (event: Event) => {
      if (event.target instanceof Node && list.current?.contains(event.target)) return;
      const now = button.current?.getBoundingClientRect();
      if (!at || !now || Math.abs(now.top - at.top) > 1 || Math.abs(now.left - at.left) > 1) close();
    };
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!button.current?.contains(target) && !list.current?.contains(target)) close();
    };
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("resize", close);
    window.addEventListener("scroll", onScroll, true);
    return () => {
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("resize", close);
      window.removeEventListener("scroll", onScroll, true);
    };
  }, [open]);

  useEffect(() => {
    if (open) list.current?.focus({ preventScroll: true });
  }, [open, place]);

  const openList = () => {
    setActive(
      Math.max(
        0,
        choices.findIndex((choice) => choice.value === value),
      ),
    );
    setOpen(true);
  };
  const pick = (index: number) => {
    const choice = choices[index];
    if (!choice || choice.disabled) return;
    setOpen(false);
    button.current?.focus();
    if (choice.value !== value) onChange(choice.value);
  };
  const move = (from: number, step: number) => {
    for (let index = from + step, n = 0; n < choices.length; index += step, n += 1) {
      const wrapped = (index + choices.length) % choices.length;
      if (!choices[wrapped]?.disabled) return wrapped;
    }
    return from;
  };
  const onListKey = (event: KeyboardEvent) => {
    const keys: Record<string, () => void> = {
      ArrowDown: () => setActive((index) => move(index, 1)),
      ArrowUp: () => setActive((index) => move(index, -1)),
      Home: () => setActive(move(-1, 1)),
      End: () => setActive(move(choices.length, -1)),
      Enter: () => pick(active),
      " ": () => pick(active),
      Escape: () => {
        setOpen(false);
        button.current?.focus();
      },
      Tab: () => setOpen(false),
    };
    const handler = keys[event.key];
    if (!handler) return;
    if (event.key !== "Tab") event.preventDefault();
    event.stopPropagation();
    handler();
  };

  return (
    <>
      <button
        ref={button}
        type="button"
        disabled={disabled}
        aria-label={label}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        onClick={() => (open ? setOpen(false) : openList())}
        onKeyDown={(event) => {
          if (event.key === "ArrowDown" || event.key === "ArrowUp") {
            event.preventDefault();
            openList();
          }
        }}
        className={cn(
          "inline-flex min-w-0 items-center gap-2 rounded-control border border-border bg-control pr-2.5 pl-3.5 text-ink outline-none transition-colors duration-[var(--jx-fast)] hover:bg-control-hover focus-visible:ring-2 focus-visible:ring-focus disabled:pointer-events-none disabled:opacity-50",
          size === "sm" ? "h-8 text-sm" : "h-9 text-md",
          className,
        )}
      >
        {icon}
        <TruncatedText text={chosen?.label ?? ""} className="flex-1 text-left" />
        <ChevronDown
          size={14}
          aria-hidden
          className={cn("shrink-0 text-ink-3 transition-transform duration-[var(--jx-fast)]", open && "rotate-180")}
        />
      </button>
      {open &&
        place &&
        createPortal(
          <ul
            ref={list}
            id={id}
            role="listbox"
            aria-label={label}
            tabIndex={-1}
            aria-activedescendant={`${id}-${active}`}
            onKeyDown={onListKey}
            className="fixed z-[var(--jx-z-popover)] rounded-inner border border-border bg-popover p-[5px] shadow-pop outline-none animate-[jx-step-in_var(--jx-fast)_var(--jx-ease)]"
            style={{
              left: place.left,
              top: place.top,
              minWidth: place.width,
              maxWidth: `calc(100vw - ${place.left}px - 8px)`,
            }}
          >
            {choices.map((choice, index) => (
              <li
                key={choice.value}
                id={`${id}-${index}`}
                role="option"
                aria-selected={choice.value === value}
                aria-disabled={choice.disabled || undefined}
                onPointerEnter={() => !choice.disabled && setActive(index)}
                onClick={() => pick(index)}
                className={cn(
                  "flex h-8 cursor-default items-center gap-2 rounded-[8px] px-2.5 text-sm text-ink-2",
                  index === active && !choice.disabled && "bg-surface-hover text-ink",
                  choice.disabled && "text-ink-4",
                )}
              >
                <TruncatedText text={choice.label} className="flex-1" />
                {choice.value === value && <Check size={14} aria-hidden className="text-ink" />}
              </li>
            ))}
          </ul>,
          document.body,
        )}
    </>
  );
}
