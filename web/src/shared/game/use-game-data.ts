import { useEffect, useMemo, useState } from "react";
import { api } from "../api";
import type { MemberRecord } from "../api/records";
import { useRequest } from "../cache/use-request";
import {
  distinctIds,
  fetchHeadshots,
  fetchMembers,
  fetchPlayerRecord,
  headshotsKey,
  playerRecordKey,
  type PlayerRecordData,
} from "./player-data";

const NO_HEADSHOTS: Record<string, string> = {};

/** Player headshots by game user id, fetched in batches; empty until loaded. */
export function useHeadshots(
  guildId: string | null,
  ids: readonly (string | number | null | undefined)[],
): Record<string, string> {
  const wanted = distinctIds(ids);
  const key = headshotsKey(guildId, wanted);
  const view = useRequest(key, () => fetchHeadshots(api, guildId ?? "", wanted));
  return view.data ?? NO_HEADSHOTS;
}

export function usePlayerRecord(guildId: string | null, username: string | null, id?: string | number | null) {
  const key = playerRecordKey(guildId, username, id);
  const view = useRequest<PlayerRecordData>(key, () => fetchPlayerRecord(api, guildId ?? "", username ?? "", id));
  return {
    punishments: view.data?.punishments ?? null,
    playtime: view.data?.playtime ?? null,
    live: view.data?.live ?? null,
    loading: view.loading,
    error: view.error,
    refresh: view.refresh,
  };
}

/** Members by id; an answer for an earlier set of ids is dropped. */
export function useMembers(
  guildId: string | null,
  memberIds: readonly (string | null | undefined)[],
): Record<string, MemberRecord> {
  const ids = distinctIds(memberIds);
  const setKey = guildId ? `${guildId}:${ids.join(",")}` : "";
  const [members, setMembers] = useState<Record<string, MemberRecord>>({});
  // A new list of the same ids keeps the same request: the list is keyed by its text.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const wanted = useMemo(() => ids, [setKey]);
  useEffect(() => {
    if (!guildId || wanted.length === 0) return;
    let current = true;
    void fetchMembers(api, guildId, wanted).then((found) => {
      if (current) setMembers(found);
    });
    return () => {
      current = false;
    };
  }, [guildId, wanted]);
  return members;
}
