// Whether the Mod Panel shows data it could not refresh, and since when that data dates.

/** One list of the panel as its refreshes left it. */
export interface Freshness {
  /** Data is on screen. */
  shown: boolean;
  /** When the data on screen arrived (milliseconds), or null when unknown. */
  updatedAt: number | null;
  /** The latest refresh failed because the service could not be reached. */
  unreachable: boolean;
}

export const FRESH: Freshness = { shown: false, updatedAt: null, unreachable: false };

export type RefreshOutcome = { ok: true; at: number } | { ok: false; unreachable: boolean };

export function afterRefresh(previous: Freshness, outcome: RefreshOutcome): Freshness {
  if (outcome.ok) return { shown: true, updatedAt: outcome.at, unreachable: false };
  return { ...previous, unreachable: outcome.unreachable };
}

/**
 * While some list on screen could not be refreshed: the time its data dates from (the
 * oldest of them; null when unknown). Undefined while everything shown is fresh.
 */
export function staleSince(lists: readonly Freshness[]): number | null | undefined {
  const stale = lists.filter((list) => list.shown && list.unreachable);
  if (stale.length === 0) return undefined;
  if (stale.some((list) => list.updatedAt === null)) return null;
  return Math.min(...stale.map((list) => list.updatedAt ?? 0));
}

const clock = new Intl.DateTimeFormat(undefined, { timeStyle: "short" });

export function staleNoticeText(since: number | null, format: (at: number) => string = (at) => clock.format(at)) {
  return since === null
    ? "Can't reach Jix, showing earlier data"
    : `Can't reach Jix, showing data from ${format(since)}`;
}
