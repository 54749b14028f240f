// A text field with a list of suggestions under it. The list never changes the text by
// itself: only a deliberate pick does (a click on a suggestion, or the arrow keys and
// Enter). A press outside, Escape, Tab or leaving the field closes it and keeps the text
// as typed.

import { useEffect, useId, useLayoutEffect, useRef, useState, type ComponentProps, type KeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { cn } from "../../shared/ui/cn";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { TextInput } from "./field";

const GAP = 4;
export const SUGGESTION_LIMIT = 8;

/** The suggestions that contain the typed text (ignoring case), none once it is one of them. */
export function matchingSuggestions(text: string, suggestions: readonly string[], limit = SUGGESTION_LIMIT): string[] {
  const typed = text.trim().toLowerCase();
  if (typed === "") return [];
  const matches = [...new Set(suggestions)].filter((suggestion) => suggestion.toLowerCase().includes(typed));
  if (matches.some((suggestion) => suggestion.toLowerCase() === typed)) return [];
  return matches.slice(0, limit);
}

type InputProps = Omit<ComponentProps<"input">, "value" | "onChange" | "list" | "role">;

export function SuggestionInput({
  value,
  onChange,
  suggestions,
  listLabel,
  ...inputProps
}: InputProps & {
  value: string;
  onChange: (value: string) => void;
  suggestions: readonly string[];
  listLabel: string;
}) {
  const [focused, setFocused] = useState(false);
  const [dismissed, setDismissed] = useState(false);
  const [active, setActive] = useState(-1);
  const [place, setPlace] = useState<{ left: number; top: number; width: number } | null>(null);
  const input = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const id = useId();
  const matches = matchingSuggestions(value, suggestions);
  const open = focused && !dismissed && matches.length > 0;
  const shownActive = active < matches.length ? active : -1;

  useLayoutEffect(() => {
    if (!open || !input.current) return;
    const rect = input.current.getBoundingClientRect();
    setPlace({ left: rect.left, top: rect.bottom + GAP, width: rect.width });
  }, [open, matches.length]);

  useEffect(() => {
    if (!open) return;
    const close = () => setDismissed(true);
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!input.current?.contains(target) && !list.current?.contains(target)) close();
    };
    const onScroll = (event: Event) => {
      if (!(event.target instanceof Node && list.current?.contains(event.target))) close();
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

  const pick = (suggestion: string) => {
    setDismissed(true);
    setActive(-1);
    onChange(suggestion);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    inputProps.onKeyDown?.(event);
    if (event.defaultPrevented) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      if (matches.length === 0) return;
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      setDismissed(false);
      setActive(open ? (shownActive + step + matches.length) % matches.length : step > 0 ? 0 : matches.length - 1);
      return;
    }
    if (!open) return;
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      setDismissed(true);
    } else if (event.key === "Enter" && shownActive >= 0) {
      event.preventDefault();
      pick(matches[shownActive] ?? value);
    } else if (event.key === "Tab") setDismissed(true);
  };

  return (
    <>
      <TextInput
        {...inputProps}
        ref={input}
        value={value}
        role="combobox"
        aria-autocomplete="list"
        aria-expanded={open}
        aria-controls={open ? id : undefined}
        aria-activedescendant={open && shownActive >= 0 ? `${id}-${shownActive}` : undefined}
        autoComplete="off"
        onChange={(event) => {
          setDismissed(false);
          setActive(-1);
          onChange(event.target.value);
        }}
        onFocus={(event) => {
          setFocused(true);
          inputProps.onFocus?.(event);
        }}
        onBlur={(event) => {
          setFocused(false);
          setDismissed(false);
          setActive(-1);
          inputProps.onBlur?.(event);
        }}
        onKeyDown={onKeyDown}
      />
      {open &&
        place &&
        createPortal(
          <ul
            ref={list}
            id={id}
            role="listbox"
            aria-label={listLabel}
            className="fixed z-[var(--jx-z-popover)] rounded-inner border border-border bg-popover p-[5px] shadow-pop outline-none animate-[jx-step-in_var(--jx-fast)_var(--jx-ease)]"
            style={{ left: place.left, top: place.top, width: place.width }}
          >
            {matches.map((suggestion, index) => (
              <li
                key={suggestion}
                id={`${id}-${index}`}
                role="option"
                aria-selected={index === shownActive}
                // The field keeps the focus: the press only picks. Hovering marks nothing, so
                // Enter never takes a name the pointer merely rests on.
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => pick(suggestion)}
                className={cn(
                  "flex h-8 cursor-default items-center rounded-[8px] px-2.5 text-sm text-ink-2 hover:bg-surface-hover",
                  index === shownActive && "bg-surface-hover text-ink",
                )}
              >
                <TruncatedText text={suggestion} className="flex-1" />
              </li>
            ))}
          </ul>,
          document.body,
        )}
    </>
  );
}
