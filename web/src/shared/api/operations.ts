// Every web-service operation the pages call, grouped as the service groups them.

import type { ApiClient, Envelope } from "./client";
import type { GameCallPause } from "./game-call-pause";
import type {
  ActiveShift,
  GameSnapshot,
  ListPage,
  MemberRecord,
  NamedType,
  Playtime,
  PlayerRecord,
  PunishmentRecord,
  ServerRecord,
  SessionRecord,
  ShiftRecord,
} from "./records";
import type { EventFrame } from "../live/parse-frames";
import type { ApiError } from "./api-error";

const server = (guildId: string) => `/v1/servers/${encodeURIComponent(guildId)}`;
const part = (value: string) => encodeURIComponent(value);

function list<T>(envelope: Envelope<T[]>): ListPage<T> {
  return { items: envelope.data, page: envelope.page ?? null };
}

export interface PunishmentQuery {
  username?: string;
  limit?: number;
  cursor?: string;
}

export interface NewPunishment {
  username: string;
  type: string;
  reason: string;
  robloxId?: string;
  proof?: string;
}

export function makeOperations(client: ApiClient, pause: GameCallPause, newKey: () => string) {
  const get = async <T>(path: string, query?: Record<string, string | number | undefined>) =>
    (await client.request<T>({ method: "GET", path, ...(query ? { query } : {}) })).data;
  const post = async <T>(path: string, body?: unknown, idempotent = false) =>
    (
      await client.request<T>({
        method: "POST",
        path,
        ...(body === undefined ? {} : { body }),
        ...(idempotent ? { idempotencyKey: newKey() } : {}),
      })
    ).data;
  const remove = async (path: string) => (await client.request<unknown>({ method: "DELETE", path })).data;

  return {
    auth: {
      desktopAuthorize: (challenge: string) => get<{ url: string }>("/v1/oauth/desktop/authorize", { challenge }),
      redeem: (ticket: string, verifier: string) =>
        post<SessionRecord>("/v1/oauth/desktop/redeem", { ticket, verifier }),
      servers: () => get<ServerRecord[]>("/v1/oauth/servers"),
      refreshServers: () => post<unknown>("/v1/me/servers/refresh"),
      logout: () => post<unknown>("/v1/oauth/logout"),
    },
    erlc: {
      snapshot: (guildId: string) => pause.run(guildId, () => get<GameSnapshot>(`${server(guildId)}/erlc/snapshot`)),
      players: (guildId: string) => pause.run(guildId, () => get<PlayerRecord[]>(`${server(guildId)}/erlc/players`)),
      command: (guildId: string, command: string) =>
        pause.run(guildId, () => post<unknown>(`${server(guildId)}/erlc/command`, { command }, true)),
      stream: (guildId: string, onFrame: (frame: EventFrame) => void, onEnd: (error: ApiError) => void) =>
        client.stream(`${server(guildId)}/events/stream`, onFrame, onEnd),
      resume: (guildId: string) => pause.resume(guildId),
    },
    punishments: {
      list: async (guildId: string, query: PunishmentQuery = {}) =>
        list(
          await client.request<PunishmentRecord[]>({
            method: "GET",
            path: `${server(guildId)}/punishments`,
            query: { ...query },
          }),
        ),
      types: (guildId: string) => get<NamedType[]>(`${server(guildId)}/punishments/types`),
      create: (guildId: string, body: NewPunishment) => post<unknown>(`${server(guildId)}/punishments`, body, true),
      remove: (guildId: string, id: string) => remove(`${server(guildId)}/punishments/${part(id)}`),
    },
    roblox: {
      headshots: (guildId: string, ids: string[]) =>
        get<Record<string, string>>(`${server(guildId)}/roblox/headshots`, { ids: ids.join(",") }),
    },
    playtime: {
      player: (guildId: string, gameUserId: string) =>
        get<Playtime>(`${server(guildId)}/playtime/players/${part(gameUserId)}`),
    },
    shifts: {
      types: (guildId: string, userId?: string) => get<NamedType[]>(`${server(guildId)}/shifts/types`, { userId }),
      active: (guildId: string) => get<ActiveShift[]>(`${server(guildId)}/shifts/active`),
      forUser: async (guildId: string, userId: string, limit = 20) =>
        list(
          await client.request<ShiftRecord[]>({
            method: "GET",
            path: `${server(guildId)}/shifts/users/${part(userId)}`,
            query: { limit },
          }),
        ),
      start: (guildId: string, userId: string, type?: string) =>
        post<unknown>(`${server(guildId)}/shifts`, type === undefined ? { userId } : { userId, type }, true),
      end: (guildId: string, userId: string) => post<unknown>(`${server(guildId)}/shifts/users/${part(userId)}/end`),
      startBreak: (guildId: string, userId: string) =>
        post<unknown>(`${server(guildId)}/shifts/users/${part(userId)}/break`),
      endBreak: (guildId: string, userId: string) => remove(`${server(guildId)}/shifts/users/${part(userId)}/break`),
    },
    members: {
      get: (guildId: string, memberId: string) => get<MemberRecord>(`${server(guildId)}/members/${part(memberId)}`),
    },
    sessions: {
      active: (guildId: string) => get<{ id: string; state: string } | null>(`${server(guildId)}/sessions/active`),
    },
  };
}

export type Api = ReturnType<typeof makeOperations>;
