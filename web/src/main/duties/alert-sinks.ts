// Alert events travel from their sources (the poll, the live feed) to the sinks: the
// desktop notification and the sound.

import { commands } from "../../shared/ipc/commands";
import type { BehaviourSettings } from "../native/records";
import { playChime, playDing } from "./sounds";
import { documentFocused } from "./window-focus";

export interface AlertEvent {
  id: number;
  at: number;
  title: string;
  detail: string | null;
  tone: "custom" | "modcall";
  source: string | null;
}

let nextAlertId = 1;

export function makeAlertEvent(
  title: string,
  detail: string | null,
  tone: AlertEvent["tone"],
  source: string | null,
): AlertEvent {
  return { id: nextAlertId++, at: Date.now(), title, detail, tone, source };
}

export function deliverAlert(alert: AlertEvent, settings: BehaviourSettings): void {
  if (settings.desktopNotifications && !documentFocused()) {
    commands.notify(alert.title, alert.detail, alert.source).catch(() => undefined);
  }
  if (alert.tone === "custom") playDing(settings.dingVolume);
  else if (settings.alertSounds) playChime(settings.dingVolume);
}
