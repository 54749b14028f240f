// The session shared by the main and overlay windows: the record in page storage, its token
// only in the system's credential store (through the native side).

import { runsInPlainBrowser } from "../bridge/native-bridge";
import { commands } from "../ipc/commands";
import { logError } from "../log/log";
import type { SessionRecord } from "../api/records";

export const SESSION_KEY = "jix.session";

let current: SessionRecord | null = null;
let loadSequence = 0;
const listeners = new Set<() => void>();

function notify(): void {
  for (const listener of listeners) listener();
}

/** The stored record, or null when what is stored is not a record with a numeric expiresAt. */
export function readStoredSession(): SessionRecord | null {
  let text: string | null;
  try {
    text = localStorage.getItem(SESSION_KEY);
  } catch {
    return null;
  }
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (value === null || typeof value !== "object" || Array.isArray(value)) return null;
  const record = value as SessionRecord;
  return typeof record.expiresAt === "number" && Number.isFinite(record.expiresAt) ? record : null;
}

function withoutToken(record: SessionRecord): SessionRecord {
  const { session: _token, ...rest } = record;
  return rest as SessionRecord;
}

function store(record: SessionRecord | null): void {
  try {
    if (record === null) localStorage.removeItem(SESSION_KEY);
    else localStorage.setItem(SESSION_KEY, JSON.stringify(record));
  } catch {
    // Without page storage the session lives in memory only.
  }
}

/** The current session while it is valid. */
export function currentSession(): SessionRecord | null {
  if (!current || current.expiresAt * 1000 <= Date.now()) return null;
  return current;
}

/** The session record whatever its expiry, for the account state. */
export function sessionRecord(): SessionRecord | null {
  return current;
}

export function subscribeSession(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

async function resolveStored(): Promise<SessionRecord | null> {
  const record = readStoredSession();
  if (runsInPlainBrowser()) return record && typeof record.session === "string" ? record : null;
  if (!record) return null;
  if (typeof record.session === "string") {
    // Written by an older release: move the token into the credential store.
    const legacy = record;
    void commands.storeSessionToken(legacy.session ?? null).then(
      () => {
        if (current === legacy) store(withoutToken(legacy));
      },
      (error: unknown) => logError("auth", error, "Could not update the keychain"),
    );
    return legacy;
  }
  try {
    const token = await commands.sessionToken();
    return typeof token === "string" && token ? { ...record, session: token } : null;
  } catch (error) {
    logError("auth", error, "Could not read the keychain");
    return null;
  }
}

/** Reads the session again; of overlapping loads only the newest applies. */
export async function loadSession(): Promise<void> {
  loadSequence += 1;
  const sequence = loadSequence;
  const record = await resolveStored();
  if (sequence !== loadSequence) return;
  current = record;
  notify();
}

/** Makes a record current and stores it; the token goes to the credential store only. */
export async function setSession(record: SessionRecord | null): Promise<void> {
  const tokenChanged = (record?.session ?? null) !== (current?.session ?? null);
  loadSequence += 1; // a load still under way must not overwrite this record
  current = record;
  notify();
  if (runsInPlainBrowser()) {
    store(record);
    return;
  }
  if (tokenChanged) {
    try {
      await commands.storeSessionToken(record?.session ?? null);
    } catch (error) {
      logError("auth", error, "Could not update the keychain");
    }
    if (current !== record) return;
  }
  store(record ? withoutToken(record) : null);
}

let storageListener = false;

function listenForOtherWindows(): void {
  if (storageListener || typeof window === "undefined") return;
  storageListener = true;
  window.addEventListener("storage", (event) => {
    if (event.key === SESSION_KEY || event.key === null) void loadSession();
  });
}

let ready: Promise<void> | null = null;

/** The first load, started once when a page that signs in loads its scripts. */
export function sessionReady(): Promise<void> {
  if (!ready) {
    listenForOtherWindows();
    ready = loadSession();
  }
  return ready;
}
