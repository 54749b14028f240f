// What the done stage shows, gathered in one place: the names and ids, the player record of
// the chosen server and the avatar.

import { useHeadshots, usePlayerRecord } from "../shared/game/use-game-data";
import { shownIdOf, type LookupOutcome, type OverlayState } from "./overlay-state";

export type PlayerRecordView = ReturnType<typeof usePlayerRecord>;

export interface CaptureResultView {
  /** The username as read; panels and records belong to it. */
  username: string;
  shownName: string;
  shownId: string | null;
  avatarUrl: string | null;
  record: PlayerRecordView;
  /** The record counts once its punishments have arrived. */
  recordPresent: boolean;
  lookup: LookupOutcome;
}

export function useCaptureResult(state: OverlayState, guildId: string | null): CaptureResultView | null {
  const done = state.stage === "done" ? state : null;
  const username = done?.candidate.username ?? null;
  const user = done?.user ?? null;
  const verifiedId = user ? String(user.id) : null;
  const record = usePlayerRecord(guildId, username, verifiedId);
  const shownId = shownIdOf(verifiedId, record.live?.id);
  const headshots = useHeadshots(guildId, user?.avatarUrl || !done ? [] : [shownId]);
  if (!done || username === null) return null;
  return {
    username,
    shownName: user?.name || username,
    shownId,
    avatarUrl: user?.avatarUrl ?? (shownId ? (headshots[shownId] ?? null) : null),
    record,
    recordPresent: record.punishments !== null,
    lookup: done.lookup,
  };
}
