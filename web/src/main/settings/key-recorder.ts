// Turning key presses into shortcut combinations, and combinations into key caps.

import type { Platform } from "../native/records";

export interface KeyPress {
  code: string;
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export type RecordedKey =
  { kind: "combo"; combo: string } | { kind: "cancel" } | { kind: "modifier" } | { kind: "ignore" };

const MODIFIER_KEYS = new Set(["Control", "Shift", "Alt", "Meta", "OS", "AltGraph", "Super", "Hyper"]);

const NAMED_KEYS: Record<string, string> = {
  " ": "Space",
  Spacebar: "Space",
  ArrowUp: "Up",
  ArrowDown: "Down",
  ArrowLeft: "Left",
  ArrowRight: "Right",
  Enter: "Enter",
  Tab: "Tab",
  Backspace: "Backspace",
  Delete: "Delete",
};

const FUNCTION_KEY = /^F([1-9]|1[0-9]|2[0-4])$/;

function keyName(press: KeyPress): string | null {
  const letter = /^Key([A-Z])$/.exec(press.code);
  if (letter) return letter[1]!;
  const digit = /^Digit([0-9])$/.exec(press.code);
  if (digit) return digit[1]!;
  if (FUNCTION_KEY.test(press.code)) return press.code;
  if (FUNCTION_KEY.test(press.key)) return press.key;
  return NAMED_KEYS[press.key] ?? null;
}

export function heldModifiers(
  press: Pick<KeyPress, "ctrlKey" | "altKey" | "shiftKey" | "metaKey">,
  apple: boolean,
): string[] {
  const held: string[] = [];
  if (apple) {
    if (press.ctrlKey) held.push("Control");
    if (press.metaKey) held.push("CommandOrControl");
  } else if (press.ctrlKey) {
    held.push("CommandOrControl");
  }
  if (press.altKey) held.push("Alt");
  if (press.shiftKey) held.push("Shift");
  return held;
}

export function recordKey(press: KeyPress, apple: boolean): RecordedKey {
  if (press.key === "Escape" || press.code === "Escape") return { kind: "cancel" };
  if (MODIFIER_KEYS.has(press.key)) return { kind: "modifier" };
  const name = keyName(press);
  if (!name) return { kind: "ignore" };
  const modifiers = heldModifiers(press, apple);
  if (modifiers.length === 0 && !FUNCTION_KEY.test(name)) return { kind: "ignore" };
  return { kind: "combo", combo: [...modifiers, name].join("+") };
}

const MODIFIER_ORDER = ["Control", "Alt", "Shift", "CommandOrControl"];
// Elsewhere CommandOrControl is the Control key, so it leads like Control does.
const CONTROL_FIRST_ORDER = ["Control", "CommandOrControl", "Alt", "Shift"];

const WINDOWS_CAPS: Record<string, string> = {
  Control: "Ctrl",
  CommandOrControl: "Ctrl",
  Alt: "Alt",
  Shift: "Shift",
  Up: "↑",
  Down: "↓",
  Left: "←",
  Right: "→",
  Escape: "Esc",
};

const APPLE_CAPS: Record<string, string> = {
  Control: "⌃",
  Alt: "⌥",
  Shift: "⇧",
  CommandOrControl: "⌘",
  Up: "↑",
  Down: "↓",
  Left: "←",
  Right: "→",
  Enter: "↩",
  Backspace: "⌫",
  Delete: "⌦",
  Escape: "esc",
  Tab: "⇥",
  Space: "space",
};

/** The caps of a stored combination: modifiers first in a fixed order, then the rest. */
export function comboCaps(combo: string, apple: boolean): string[] {
  const parts = combo.split("+").filter(Boolean);
  const modifiers = (apple ? MODIFIER_ORDER : CONTROL_FIRST_ORDER).filter((modifier) => parts.includes(modifier));
  const rest = parts.filter((part) => !MODIFIER_ORDER.includes(part));
  const names = apple ? APPLE_CAPS : WINDOWS_CAPS;
  return [...modifiers, ...rest].map((part) => names[part] ?? part);
}

/**
 * Whether a capture binding marked for `platform` is registered on this computer, whose
 * bindings the native side registers for `here` (the snapshot's `keybindPlatform`).
 */
export function activeHere(platform: Platform, here: Platform): boolean {
  return platform === "any" || platform === here;
}
