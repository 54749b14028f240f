// The game's live activity as one list: joins, kills, commands and calls, newest first.

import type { GameSnapshot, PlayerRef } from "../../shared/api/records";

export type ActivityKind = "activity" | "kills" | "commands" | "calls";
export type ActivityFilter = "all" | ActivityKind;

export const MAX_ACTIVITY_ENTRIES = 120;

export interface ActivityEntry {
  key: string;
  kind: ActivityKind;
  at: number;
  actor: PlayerRef | null;
  /** The game server itself acted (no actor, no name or id, or "Remote Server"). */
  server: boolean;
  verb: string;
  target: PlayerRef | null;
  object: string | null;
  /** The object is a command, shown as code. */
  code: boolean;
}

const isServer = (actor: PlayerRef | null | undefined) =>
  !actor ||
  (!actor.username && (actor.id === null || actor.id === undefined || actor.id === "")) ||
  actor.username === "Remote Server";

const refPart = (ref: PlayerRef | null | undefined) => (ref ? String(ref.id ?? ref.username ?? "") : "");

export function activityEntries(snapshot: GameSnapshot | null | undefined): ActivityEntry[] {
  if (!snapshot) return [];
  const raw: Omit<ActivityEntry, "key" | "server">[] = [];
  for (const log of snapshot.joinLogs ?? [])
    raw.push({
      kind: "activity",
      at: log.at,
      actor: log.player,
      verb: log.joined === false ? "left the server" : "joined the server",
      target: null,
      object: null,
      code: false,
    });
  for (const log of snapshot.killLogs ?? [])
    raw.push({
      kind: "kills",
      at: log.at,
      actor: log.killer,
      verb: "killed",
      target: log.killed,
      object: null,
      code: false,
    });
  for (const log of snapshot.commandLogs ?? [])
    raw.push({
      kind: "commands",
      at: log.at,
      actor: log.player,
      verb: "ran the command",
      target: null,
      object: log.command,
      code: true,
    });
  for (const call of snapshot.modCalls ?? [])
    raw.push({
      kind: "calls",
      at: call.at,
      actor: call.caller,
      verb: call.moderator ? "called a moderator, answered by" : "called a moderator",
      target: call.moderator ?? null,
      object: null,
      code: false,
    });
  for (const call of snapshot.emergencyCalls ?? [])
    raw.push({
      kind: "calls",
      at: call.at,
      actor: call.caller,
      verb: `called 911 (#${call.number})`,
      target: null,
      object: call.description ? call.description : null,
      code: false,
    });

  const seen = new Map<string, number>();
  const entries = raw.map((entry) => {
    const base = [entry.kind, entry.at, refPart(entry.actor), refPart(entry.target), entry.object ?? ""].join(":");
    const repeats = seen.get(base) ?? 0;
    seen.set(base, repeats + 1);
    return { ...entry, key: repeats === 0 ? base : `${base}:${repeats}`, server: isServer(entry.actor) };
  });
  return entries.sort((a, b) => b.at - a.at);
}

export function actorName(entry: Pick<ActivityEntry, "actor" | "server">): string {
  if (entry.server) return "Server";
  return entry.actor?.username || `Player ${entry.actor?.id}`;
}

export function filterActivity(
  entries: readonly ActivityEntry[],
  search: string,
  filter: ActivityFilter,
): ActivityEntry[] {
  const needle = search.trim().toLowerCase();
  const matches = (entry: ActivityEntry) =>
    [entry.actor?.username, entry.target?.username, entry.object, entry.verb].some(
      (text) => text && text.toLowerCase().includes(needle),
    );
  return entries
    .filter((entry) => (filter === "all" || entry.kind === filter) && (!needle || matches(entry)))
    .slice(0, MAX_ACTIVITY_ENTRIES);
}
