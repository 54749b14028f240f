// The outcome of a punishment logged from the overlay, handed to the main window, whose
// toasts and notification inbox keep it: the overlay may be hidden, or its panel closed,
// by the time the service answers.

import { emitTo } from "../bridge/native-bridge";

export const OVERLAY_OUTCOME_EVENT = "jix://overlay-outcome";

/** What the main window shows: a toast request without an action. */
export interface OverlayOutcome {
  kind: "done" | "error";
  meta: string;
  title: string;
  body?: string;
  source?: string;
}

export function loggedOutcome(type: string, name: string, reason: string, server: string | null): OverlayOutcome {
  return { kind: "done", meta: "Punishment", title: `${type} logged for ${name}`, body: reason, ...sourceOf(server) };
}

export function failedOutcome(type: string, name: string, error: string, server: string | null): OverlayOutcome {
  return {
    kind: "error",
    meta: "Punishment",
    title: `Couldn't log a ${type} for ${name}`,
    ...(error ? { body: error } : {}),
    ...sourceOf(server),
  };
}

const sourceOf = (server: string | null) => (server ? { source: server } : {});

export function reportOutcome(outcome: OverlayOutcome): void {
  void emitTo("main", OVERLAY_OUTCOME_EVENT, outcome).catch(() => undefined);
}

/** An outcome as the main window receives it, or null when the payload is not one. */
export function readOverlayOutcome(value: unknown): OverlayOutcome | null {
  if (typeof value !== "object" || value === null) return null;
  const { kind, meta, title, body, source } = value as Record<string, unknown>;
  if ((kind !== "done" && kind !== "error") || typeof title !== "string" || title === "") return null;
  return {
    kind,
    meta: typeof meta === "string" ? meta : "Punishment",
    title,
    ...(typeof body === "string" && body ? { body } : {}),
    ...(typeof source === "string" && source ? { source } : {}),
  };
}
