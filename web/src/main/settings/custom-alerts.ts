// Checks and texts of the custom alerts on the Alerts page.

import { isValidUsername, NAME_CHARACTERS, usernameProblem } from "../mod-panel/player-name";
import type { AlertKind, CustomAlert } from "../native/records";

/** The native side keeps this many alerts and drops the rest, so the page stops before. */
export const MAX_CUSTOM_ALERTS = 25;

export function makeAlertId(nowMs: number, random: number = Math.random()): string {
  const tail = Math.floor(random * 36 ** 4) % 36 ** 4;
  return `al_${nowMs.toString(36)}${tail.toString(36)}`;
}

const sameValue = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

export function alertValue(kind: AlertKind, text: string): string {
  return kind === "join" ? text.trim() : text;
}

/** The problem shown under the section, the first that applies, or null. */
export function alertProblem(
  kind: AlertKind,
  value: string,
  guildId: string | null,
  alerts: readonly CustomAlert[],
): string | null {
  // The same rule as the punishment forms: one name rule everywhere. Where only the
  // underscores break it, the forms' words say how.
  if (kind === "join" && value !== "" && !isValidUsername(value))
    return (
      (NAME_CHARACTERS.test(value) && usernameProblem(value)) ||
      "Roblox usernames are 3 to 20 letters, numbers or underscores."
    );
  if (
    value !== "" &&
    alerts.some((alert) => alert.kind === kind && alert.guildId === (guildId ?? "") && sameValue(alert.value, value))
  )
    return "You already have that alert.";
  return null;
}

export function canAddAlert(
  kind: AlertKind,
  value: string,
  guildId: string | null,
  alerts: readonly CustomAlert[],
): boolean {
  if (!guildId || value === "" || alerts.length >= MAX_CUSTOM_ALERTS) return false;
  if (alertProblem(kind, value, guildId, alerts)) return false;
  return kind !== "join" || isValidUsername(value);
}

export function alertTitle(alert: Pick<CustomAlert, "kind" | "value" | "server">): string {
  const server = alert.server.trim() ? alert.server : "any server";
  return alert.kind === "join" ? `${alert.value} joins ${server}` : `A ${alert.value} is logged in ${server}`;
}
