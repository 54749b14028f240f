// What the page does with the user's shift when the game starts or stops.

import type { AutoShift } from "../native/records";

export type ShiftAction = "start" | "break" | "resume" | "end";

export type ShiftState = "none" | "onDuty" | "onBreak";

export interface AutoShiftPrompt {
  title: string;
  body: string;
  label: string;
  action: ShiftAction;
}

export type AutoShiftDecision = { kind: "run"; action: ShiftAction } | { kind: "ask"; prompt: AutoShiftPrompt } | null;

/**
 * Compares the game's state with the previous one (undefined before the first known
 * value, which counts as "not running", so a game already open at start counts as opened).
 */
export function decideAutoShift(
  mode: AutoShift,
  wasRunning: boolean | undefined,
  running: boolean,
  shift: ShiftState,
): AutoShiftDecision {
  if (mode === "off") return null;
  if (running && wasRunning !== true) {
    if (shift === "onDuty") return null;
    const action: ShiftAction = shift === "none" ? "start" : "resume";
    if (mode === "automatic") return { kind: "run", action };
    return {
      kind: "ask",
      prompt:
        action === "start"
          ? { title: "Roblox is open", body: "Start your shift now?", label: "Start shift", action }
          : { title: "Roblox is open", body: "You're still on a break.", label: "Back to work", action },
    };
  }
  if (!running && wasRunning === true && shift === "onDuty") {
    if (mode === "automatic") return { kind: "run", action: "break" };
    return {
      kind: "ask",
      prompt: { title: "Roblox closed", body: "Your shift is still running.", label: "Take a break", action: "break" },
    };
  }
  return null;
}
