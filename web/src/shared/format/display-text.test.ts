import { describe, expect, it } from "vitest";
import { displayText } from "./display-text";

describe("displayText", () => {
  it.each([
    { name: "an override", text: "Player\u202eGOOD\u202c", shown: "PlayerGOOD" },
    { name: "an isolate", text: "\u2067abc\u2069", shown: "abc" },
    { name: "marks", text: "a\u200eb\u200fc\u061cd", shown: "abcd" },
    {
      name: "right-to-left letters themselves",
      text: "\u05e9\u05dc\u05d5\u05dd Kai",
      shown: "\u05e9\u05dc\u05d5\u05dd Kai",
    },
    { name: "emoji", text: "Kai 🚓", shown: "Kai 🚓" },
  ])("keeps the text but not the controls: $name", ({ text, shown }) => {
    expect(displayText(text)).toBe(shown);
  });
});
