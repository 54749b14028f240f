// Merging fresh pages of punishment logs into the list already shown.

import type { PunishmentRecord } from "../../shared/api/records";

export interface PunishmentListState {
  items: PunishmentRecord[];
  cursor: string | null;
  /** "Load More" was used since the panel opened. */
  extended: boolean;
}

export function cursorOf(page: { hasMore: boolean; cursor: string | null } | null): string | null {
  return page?.hasMore && page.cursor ? page.cursor : null;
}

/**
 * A fresh first page. Once older pages were loaded, the items already shown that the new
 * page lacks stay below it, as long as they are no newer than its oldest item.
 */
export function mergeFirstPage(
  state: PunishmentListState,
  items: PunishmentRecord[],
  page: { hasMore: boolean; cursor: string | null } | null,
): PunishmentListState {
  if (!state.extended) return { items, cursor: cursorOf(page), extended: false };
  const ids = new Set(items.map((item) => item.id));
  const oldest = items.length ? Math.min(...items.map((item) => item.issuedAt)) : Infinity;
  const kept = state.items.filter((item) => !ids.has(item.id) && item.issuedAt <= oldest);
  return { items: [...items, ...kept], cursor: state.cursor, extended: true };
}

export function appendPage(
  state: PunishmentListState,
  items: PunishmentRecord[],
  page: { hasMore: boolean; cursor: string | null } | null,
): PunishmentListState {
  const ids = new Set(state.items.map((item) => item.id));
  return {
    items: [...state.items, ...items.filter((item) => !ids.has(item.id))],
    cursor: cursorOf(page),
    extended: true,
  };
}
