// Last results of web-service views, in memory and (for some views) in page storage, and
// the calls under way per key.

const PREFIX = "jix.cache:";
const memory = new Map<string, unknown>();
/** When each result in memory arrived, in milliseconds; unknown for one read from storage. */
const arrived = new Map<string, number>();
const calls = new Map<string, Promise<unknown>>();

export function readCache<T>(key: string, persisted: boolean): T | null {
  if (memory.has(key)) return memory.get(key) as T;
  if (!persisted) return null;
  try {
    const text = localStorage.getItem(PREFIX + key);
    if (text === null) return null;
    const value = JSON.parse(text) as T;
    memory.set(key, value);
    return value;
  } catch {
    return null;
  }
}

/** When the result `readCache` gives for the key arrived, or null when that is not known. */
export function cachedAt(key: string): number | null {
  return arrived.get(key) ?? null;
}

export function writeCache(key: string, value: unknown, persisted: boolean, at = Date.now()): void {
  memory.set(key, value);
  arrived.set(key, at);
  if (!persisted) return;
  try {
    localStorage.setItem(PREFIX + key, JSON.stringify(value));
  } catch {
    // The view still works from memory.
  }
}

/** Forgets every result; called when the session ends. */
export function clearCache(): void {
  memory.clear();
  arrived.clear();
  calls.clear();
  try {
    const stale: string[] = [];
    for (let i = 0; i < localStorage.length; i += 1) {
      const key = localStorage.key(i);
      if (key?.startsWith(PREFIX)) stale.push(key);
    }
    for (const key of stale) localStorage.removeItem(key);
  } catch {
    // nothing stored
  }
}

/** One call per key: a soft call joins the one under way, a forced call replaces it. */
export function shareRequest<T>(key: string, fetch: () => Promise<T>, forced: boolean): Promise<T> {
  const pending = calls.get(key);
  if (pending && !forced) return pending as Promise<T>;
  const call: Promise<T> = fetch().finally(() => {
    if (calls.get(key) === call) calls.delete(key);
  });
  calls.set(key, call);
  return call;
}
