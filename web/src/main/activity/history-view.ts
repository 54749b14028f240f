// The History page's list: search, sort, filter and the "Copy as" exports.

import type { HistoryEntry } from "../native/records";

export type HistorySort = "recent" | "seen" | "name";
export type HistoryFilter = "all" | "verified" | "unverified" | "banned";
export type ExportFormat = "usernames" | "csv" | "json";

export const SORT_LABELS: Record<HistorySort, string> = { recent: "Most recent", seen: "Most seen", name: "Name" };
export const FILTER_LABELS: Record<HistoryFilter, string> = {
  all: "All",
  verified: "Verified",
  unverified: "Unverified",
  banned: "Terminated",
};
export const EXPORT_LABELS: Record<ExportFormat, string> = { usernames: "Usernames", csv: "CSV", json: "JSON" };

const KEEPS: Record<HistoryFilter, (entry: HistoryEntry) => boolean> = {
  all: () => true,
  verified: (entry) => entry.verified,
  unverified: (entry) => !entry.verified,
  banned: (entry) => entry.isBanned,
};

const nameOrder = new Intl.Collator(undefined, { sensitivity: "base" });

const ORDERS: Record<HistorySort, (a: HistoryEntry, b: HistoryEntry) => number> = {
  recent: (a, b) => b.lastSeen - a.lastSeen,
  seen: (a, b) => b.captures - a.captures || b.lastSeen - a.lastSeen,
  name: (a, b) => nameOrder.compare(a.username, b.username),
};

export function visibleHistory(
  entries: readonly HistoryEntry[],
  search: string,
  sort: HistorySort,
  filter: HistoryFilter,
): HistoryEntry[] {
  const needle = search.trim().toLowerCase();
  return entries
    .filter(KEEPS[filter])
    .filter(
      (entry) =>
        !needle ||
        entry.username.toLowerCase().includes(needle) ||
        (entry.displayName ?? "").toLowerCase().includes(needle),
    )
    .sort(ORDERS[sort]);
}

const FORMULA_START = /^[=+\-@\t\r]/;

/** One CSV field; a leading formula character is defused with an apostrophe. */
export function csvField(value: string | number | boolean | null | undefined): string {
  if (value === null || value === undefined) return "";
  let text = String(value);
  if (FORMULA_START.test(text)) text = `'${text}`;
  if (/[",\n\r]/.test(text)) text = `"${text.replace(/"/g, '""')}"`;
  return text;
}

export const CSV_HEADER = "username,display_name,user_id,verified,terminated,captures,first_seen,last_seen";

export function historyCsv(entries: readonly HistoryEntry[]): string {
  const lines = entries.map((entry) =>
    [
      entry.username,
      entry.displayName,
      entry.userId,
      entry.verified,
      entry.isBanned,
      entry.captures,
      entry.firstSeen,
      entry.lastSeen,
    ]
      .map(csvField)
      .join(","),
  );
  return [CSV_HEADER, ...lines].join("\n");
}

export function exportHistory(entries: readonly HistoryEntry[], format: ExportFormat): string {
  if (format === "usernames") return entries.map((entry) => entry.username).join("\n");
  if (format === "csv") return historyCsv(entries);
  return JSON.stringify(entries, null, 2);
}

export function countLine(visible: number, total: number): string {
  if (visible === total) return `${total} ${total === 1 ? "capture" : "captures"}`;
  return `Showing ${visible} of ${total}`;
}
