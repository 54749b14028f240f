// The verifier of the sign-in under way, kept for ten minutes.

export const VERIFIER_KEY = "jix.signIn.verifier";
export const VERIFIER_LIFETIME_MS = 600_000;

export function storeVerifier(value: string, at: number): void {
  try {
    localStorage.setItem(VERIFIER_KEY, JSON.stringify({ value, at }));
  } catch {
    // Without page storage the return link cannot be redeemed; the user can try again.
  }
}

/** The stored verifier while it is valid; a missing, malformed or expired one is null. */
export function readVerifier(now: number): string | null {
  let value: unknown;
  try {
    value = JSON.parse(localStorage.getItem(VERIFIER_KEY) ?? "null");
  } catch {
    return null;
  }
  if (value === null || typeof value !== "object") return null;
  const record = value as { value?: unknown; at?: unknown };
  if (typeof record.value !== "string" || !record.value || typeof record.at !== "number") return null;
  return now - record.at < VERIFIER_LIFETIME_MS ? record.value : null;
}

export function clearVerifier(): void {
  try {
    localStorage.removeItem(VERIFIER_KEY);
  } catch {
    // nothing to clear
  }
}
