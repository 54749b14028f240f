// The notification inbox: every toast, newest first, the last 200 kept in page storage and
// kept in step between windows.

import type { ToastRequest } from "./toast-store";

export const INBOX_KEY = "jix.notifications";
export const INBOX_LIMIT = 200;

export interface InboxEntry {
  id: string;
  kind: string;
  title: string;
  meta: string | null;
  body: string | null;
  source: string | null;
  at: number;
}

function isEntry(value: unknown): value is InboxEntry {
  if (value === null || typeof value !== "object") return false;
  const entry = value as Record<string, unknown>;
  return (
    typeof entry.id === "string" &&
    typeof entry.title === "string" &&
    typeof entry.at === "number" &&
    Number.isFinite(entry.at)
  );
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

/** Parses the stored inbox; anything malformed is left out. */
export function parseInbox(text: string | null): InboxEntry[] {
  if (text === null) return [];
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return [];
  }
  if (!Array.isArray(value)) return [];
  return value.filter(isEntry).map((entry) => ({
    id: entry.id,
    kind: typeof entry.kind === "string" ? entry.kind : "done",
    title: entry.title,
    meta: textOrNull(entry.meta),
    body: textOrNull(entry.body),
    source: textOrNull(entry.source),
    at: entry.at,
  }));
}

let entries: InboxEntry[] | null = null;
const listeners = new Set<() => void>();
let listening = false;

function notify(): void {
  for (const listener of listeners) listener();
}

function load(): InboxEntry[] {
  try {
    return parseInbox(localStorage.getItem(INBOX_KEY));
  } catch {
    return [];
  }
}

function save(list: InboxEntry[]): void {
  try {
    localStorage.setItem(INBOX_KEY, JSON.stringify(list));
  } catch {
    // The inbox still shows this page's entries.
  }
}

function followOtherWindows(): void {
  if (listening || typeof window === "undefined") return;
  listening = true;
  window.addEventListener("storage", (event) => {
    if (event.key !== INBOX_KEY && event.key !== null) return;
    entries = load();
    notify();
  });
}

export function readInbox(): InboxEntry[] {
  followOtherWindows();
  entries ??= load();
  return entries;
}

export function addToInbox(request: ToastRequest): void {
  const entry: InboxEntry = {
    id: crypto.randomUUID(),
    kind: request.kind ?? "done",
    title: request.title,
    meta: request.meta ?? null,
    body: request.body ?? null,
    source: request.source ?? null,
    at: Date.now(),
  };
  entries = [entry, ...readInbox()].slice(0, INBOX_LIMIT);
  save(entries);
  notify();
}

export function clearInbox(): void {
  entries = [];
  save(entries);
  notify();
}

export function subscribeInbox(listener: () => void): () => void {
  followOtherWindows();
  listeners.add(listener);
  return () => listeners.delete(listener);
}
