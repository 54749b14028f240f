// The capture stages the native side sends to the overlay, read defensively: a payload that
// does not have the shape of a stage is ignored rather than shown half.

export interface CandidateRecord {
  username: string;
  raw?: string;
  bbox?: unknown;
  centreDistance?: number;
  fromMention?: boolean;
  score?: number;
}

export interface VerifiedUserRecord {
  id: number | string;
  name: string;
  displayName?: string;
  hasVerifiedBadge?: boolean;
  avatarUrl: string | null;
  created?: string | null;
  isBanned?: boolean;
}

/** What the game platform's directory said about the name: not asked, an account, none, no answer. */
export type LookupOutcome = "off" | "found" | "noAccount" | "unreachable";

const LOOKUP_OUTCOMES: readonly string[] = ["off", "found", "noAccount", "unreachable"];

export type OverlayState =
  | { stage: "capturing" }
  | { stage: "analyzing" }
  | { stage: "error"; message: string }
  | {
      stage: "done";
      candidate: CandidateRecord;
      alternates: CandidateRecord[];
      user: VerifiedUserRecord | null;
      elapsedMs?: number;
      region?: unknown;
      lookup: LookupOutcome;
    };

export const INITIAL_STATE: OverlayState = { stage: "capturing" };

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function readUser(value: unknown): VerifiedUserRecord | null {
  if (!isObject(value)) return null;
  const { id, name, avatarUrl } = value;
  if ((typeof id !== "number" && typeof id !== "string") || typeof name !== "string") return null;
  return {
    ...(value as object),
    id,
    name,
    avatarUrl: typeof avatarUrl === "string" && avatarUrl ? avatarUrl : null,
  } as VerifiedUserRecord;
}

/** The stage a payload describes, or null when it is not one. */
export function readOverlayState(value: unknown): OverlayState | null {
  if (!isObject(value)) return null;
  switch (value.stage) {
    case "capturing":
    case "analyzing":
      return { stage: value.stage };
    case "error":
      return typeof value.message === "string" ? { stage: "error", message: value.message } : null;
    case "done": {
      const candidate = value.candidate;
      if (!isObject(candidate) || typeof candidate.username !== "string" || candidate.username === "") return null;
      return {
        ...(value as object),
        stage: "done",
        candidate: candidate as unknown as CandidateRecord,
        alternates: Array.isArray(value.alternates) ? (value.alternates as CandidateRecord[]) : [],
        user: readUser(value.user),
        lookup: LOOKUP_OUTCOMES.includes(value.lookup as string) ? value.lookup : "off",
      } as OverlayState;
    }
    default:
      return null;
  }
}

/** The id shown for a result: the verified id, else the live player's. */
export function shownIdOf(
  userId: number | string | null | undefined,
  liveId: number | string | null | undefined,
): string | null {
  for (const id of [userId, liveId]) if (id !== null && id !== undefined && String(id) !== "") return String(id);
  return null;
}
