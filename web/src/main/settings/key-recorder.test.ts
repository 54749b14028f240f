import { describe, expect, it } from "vitest";
import { activeHere, comboCaps, recordKey, type KeyPress } from "./key-recorder";

const press = (code: string, key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  code,
  key,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe("key recorder", () => {
  it.each([
    [
      "Ctrl+Shift+X",
      press("KeyX", "X", { ctrlKey: true, shiftKey: true }),
      false,
      { kind: "combo", combo: "CommandOrControl+Shift+X" },
    ],
    ["F9 alone", press("F9", "F9"), false, { kind: "combo", combo: "F9" }],
    ["X alone", press("KeyX", "x"), false, { kind: "ignore" }],
    ["Shift alone", press("ShiftLeft", "Shift", { shiftKey: true }), false, { kind: "modifier" }],
    ["Escape", press("Escape", "Escape", { ctrlKey: true }), false, { kind: "cancel" }],
    ["Windows key is ignored", press("KeyK", "k", { metaKey: true }), false, { kind: "ignore" }],
    [
      "Alt+digit",
      press("Digit5", "%", { altKey: true, shiftKey: true }),
      false,
      { kind: "combo", combo: "Alt+Shift+5" },
    ],
    [
      "Ctrl+arrow",
      press("ArrowUp", "ArrowUp", { ctrlKey: true }),
      false,
      { kind: "combo", combo: "CommandOrControl+Up" },
    ],
    ["Ctrl+space", press("Space", " ", { ctrlKey: true }), false, { kind: "combo", combo: "CommandOrControl+Space" }],
    ["Ctrl+punctuation is ignored", press("Semicolon", ";", { ctrlKey: true }), false, { kind: "ignore" }],
    [
      "Apple Control and Command",
      press("KeyX", "x", { ctrlKey: true, metaKey: true }),
      true,
      { kind: "combo", combo: "Control+CommandOrControl+X" },
    ],
    [
      "Apple Command+Shift",
      press("KeyR", "r", { metaKey: true, shiftKey: true }),
      true,
      { kind: "combo", combo: "CommandOrControl+Shift+R" },
    ],
  ] as const)("%s", (_name, key, apple, recorded) => expect(recordKey(key, apple)).toEqual(recorded));

  it.each([
    ["CommandOrControl+Shift+X", false, ["Ctrl", "Shift", "X"]],
    ["Shift+CommandOrControl+Alt+Up", false, ["Ctrl", "Alt", "Shift", "↑"]],
    ["Shift+CommandOrControl+Alt+Up", true, ["⌥", "⇧", "⌘", "↑"]],
    ["Escape", false, ["Esc"]],
    ["CommandOrControl+Shift+Enter", true, ["⇧", "⌘", "↩"]],
    ["Control+Space", true, ["⌃", "space"]],
  ] as const)("caps of %s (apple %s)", (combo, apple, caps) => expect(comboCaps(combo, apple)).toEqual(caps));

  it.each([
    ["windows", "windows", true],
    ["any", "windows", true],
    ["macos", "windows", false],
    ["windows", "any", false],
    ["any", "macos", true],
  ] as const)("a binding for %s is active where the native side registers %s: %s", (platform, here, active) =>
    expect(activeHere(platform, here)).toBe(active),
  );
});
