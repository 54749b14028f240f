// One round of the alert poll: what is new since the previous answer, which custom alerts
// match, and how many dings it is worth. Pure, so the page's timer only feeds it answers.

import type { ActiveShift, PunishmentRecord } from "../../shared/api/records";
import type { CustomAlert } from "../native/records";

export interface AlertPollMemory {
  punishmentIds: ReadonlySet<string> | null;
  shiftUserIds: ReadonlySet<string> | null;
}

export const EMPTY_POLL_MEMORY: AlertPollMemory = { punishmentIds: null, shiftUserIds: null };

export interface AlertPollContext {
  userId: string;
  guildId: string;
  serverLabel: string | null;
  dingPunishments: boolean;
  alerts: readonly CustomAlert[];
}

/** An alert raised by this round: a prompt toast and an alert event with the same title. */
export interface RaisedAlert {
  title: string;
  detail: string | null;
  source: string | null;
}

export interface AlertPollOutcome {
  memory: AlertPollMemory;
  raised: RaisedAlert[];
  dings: number;
}

const sameValue = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase();

/** Enabled alerts of a kind that apply to the server: its own and those for any server. */
export function alertsFor(
  alerts: readonly CustomAlert[],
  kind: CustomAlert["kind"],
  guildId: string | null,
): CustomAlert[] {
  return alerts.filter(
    (alert) => alert.enabled && alert.kind === kind && (alert.guildId === "" || alert.guildId === guildId),
  );
}

export function matchingAlert(
  alerts: readonly CustomAlert[],
  kind: CustomAlert["kind"],
  guildId: string | null,
  value: string,
) {
  return alertsFor(alerts, kind, guildId).find((alert) => sameValue(alert.value, value)) ?? null;
}

/** Punishments or shifts are wanted at all: otherwise the poll does not run. */
export function pollWanted(
  settings: { dingPunishments: boolean; dingShifts: boolean; alerts: readonly CustomAlert[] },
  guildId: string | null,
) {
  const punishments = settings.dingPunishments || alertsFor(settings.alerts, "punishment", guildId).length > 0;
  return { punishments, shifts: settings.dingShifts };
}

export function punishmentAlertTitle(username: string, type: string, serverLabel: string | null): string {
  return `${username} was given a ${type}${serverLabel ? ` in ${serverLabel}` : ""}`;
}

/**
 * Compares one answer with the previous one. A missing answer (not wanted, or failed) finds
 * nothing and keeps the previous memory of that list; the first answer only sets it.
 */
export function runAlertPoll(
  memory: AlertPollMemory,
  punishments: readonly PunishmentRecord[] | null,
  shifts: readonly ActiveShift[] | null,
  context: AlertPollContext,
): AlertPollOutcome {
  const raised: RaisedAlert[] = [];
  let dings = 0;
  let punishmentIds = memory.punishmentIds;
  let shiftUserIds = memory.shiftUserIds;

  if (punishments) {
    if (punishmentIds) {
      const known = punishmentIds;
      for (const punishment of punishments) {
        if (known.has(punishment.id) || punishment.moderatorId === context.userId) continue;
        if (matchingAlert(context.alerts, "punishment", context.guildId, punishment.type)) {
          raised.push({
            title: punishmentAlertTitle(punishment.username, punishment.type, context.serverLabel),
            detail: punishment.reason ? punishment.reason : null,
            source: context.serverLabel,
          });
        } else if (context.dingPunishments) {
          dings += 1;
        }
      }
    }
    punishmentIds = new Set(punishments.map((punishment) => punishment.id));
  }

  if (shifts) {
    if (shiftUserIds) {
      const known = shiftUserIds;
      dings += shifts.filter((shift) => !known.has(shift.userId) && shift.userId !== context.userId).length;
    }
    shiftUserIds = new Set(shifts.map((shift) => shift.userId));
  }

  return { memory: { punishmentIds, shiftUserIds }, raised, dings };
}
