// The fetches behind the shared game data views, apart from React so they can be tested.

import type { Api } from "../api/operations";
import type { MemberRecord, Playtime, PlayerRecord, PunishmentRecord } from "../api/records";

export const HEADSHOT_BATCH = 100;

/** Present ids as text, without repeats, sorted. */
export function distinctIds(ids: readonly (string | number | null | undefined)[]): string[] {
  const present = ids
    .filter((id): id is string | number => id !== null && id !== undefined && String(id) !== "")
    .map(String);
  return [...new Set(present)].sort();
}

export function headshotsKey(guildId: string | null, ids: string[]): string | null {
  return guildId && ids.length > 0 ? `headshots:${guildId}:${ids.join(",")}` : null;
}

export async function fetchHeadshots(
  api: Pick<Api, "roblox">,
  guildId: string,
  ids: string[],
): Promise<Record<string, string>> {
  const batches: string[][] = [];
  for (let start = 0; start < ids.length; start += HEADSHOT_BATCH)
    batches.push(ids.slice(start, start + HEADSHOT_BATCH));
  const maps = await Promise.all(batches.map((batch) => api.roblox.headshots(guildId, batch).catch(() => ({}))));
  return Object.assign({}, ...maps) as Record<string, string>;
}

export function playerRecordKey(
  guildId: string | null,
  username: string | null,
  id: string | number | null | undefined,
): string | null {
  if (!guildId || !username) return null;
  return `${guildId}:${username}:${id ?? ""}`;
}

export interface PlayerRecordData {
  punishments: PunishmentRecord[];
  playtime: Playtime | null;
  live: PlayerRecord | null;
}

export async function fetchPlayerRecord(
  api: Pick<Api, "punishments" | "erlc" | "playtime">,
  guildId: string,
  username: string,
  id: string | number | null | undefined,
): Promise<PlayerRecordData> {
  const wantedId = id === null || id === undefined || id === "" ? null : String(id);
  const [punishments, players] = await Promise.all([
    api.punishments.list(guildId, { username, limit: 25 }),
    api.erlc.players(guildId).catch(() => [] as PlayerRecord[]),
  ]);
  const lower = username.toLowerCase();
  const live =
    (wantedId !== null
      ? players.find((player) => player.id !== null && String(player.id) === wantedId)
      : players.find((player) => player.username.toLowerCase() === lower)) ?? null;
  const playtimeId = wantedId ?? (live?.id !== null && live?.id !== undefined ? String(live.id) : null);
  const playtime = playtimeId ? await api.playtime.player(guildId, playtimeId).catch(() => null) : null;
  return { punishments: punishments.items, playtime, live };
}

export async function fetchMembers(
  api: Pick<Api, "members">,
  guildId: string,
  ids: string[],
): Promise<Record<string, MemberRecord>> {
  const answers = await Promise.all(ids.map((id) => api.members.get(guildId, id).catch(() => null)));
  const members: Record<string, MemberRecord> = {};
  answers.forEach((member, index) => {
    const id = ids[index];
    if (member && id !== undefined) members[id] = member;
  });
  return members;
}
