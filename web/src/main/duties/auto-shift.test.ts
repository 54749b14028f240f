import { describe, expect, it } from "vitest";
import type { AutoShift } from "../native/records";
import { decideAutoShift, type ShiftState } from "./auto-shift";

describe("auto shift", () => {
  it.each<[AutoShift, boolean | undefined, boolean, ShiftState, unknown]>([
    ["off", undefined, true, "none", null],
    [
      "ask",
      undefined,
      true,
      "none",
      {
        kind: "ask",
        prompt: { title: "Roblox is open", body: "Start your shift now?", label: "Start shift", action: "start" },
      },
    ],
    [
      "ask",
      false,
      true,
      "onBreak",
      {
        kind: "ask",
        prompt: { title: "Roblox is open", body: "You're still on a break.", label: "Back to work", action: "resume" },
      },
    ],
    ["ask", false, true, "onDuty", null],
    ["ask", true, true, "none", null],
    ["automatic", undefined, true, "none", { kind: "run", action: "start" }],
    ["automatic", false, true, "onBreak", { kind: "run", action: "resume" }],
    ["automatic", true, false, "onDuty", { kind: "run", action: "break" }],
    [
      "ask",
      true,
      false,
      "onDuty",
      {
        kind: "ask",
        prompt: {
          title: "Roblox closed",
          body: "Your shift is still running.",
          label: "Take a break",
          action: "break",
        },
      },
    ],
    ["ask", true, false, "onBreak", null],
    ["automatic", undefined, false, "onDuty", null],
    ["automatic", false, false, "onDuty", null],
  ])("%s, was %s, now %s, shift %s", (mode, was, now, shift, decision) =>
    expect(decideAutoShift(mode, was, now, shift)).toEqual(decision),
  );
});
