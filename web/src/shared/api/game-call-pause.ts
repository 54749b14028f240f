// Pauses a server's game calls after key or rate-limit failures, so a broken key is not
// hammered; the wait doubles while the same failure repeats.

import { isApiError, type ApiError } from "./api-error";
import type { ApiLog } from "./failure-memory";

export const PAUSE_CODES = new Set([
  "ERLC_KEY_INVALID",
  "ERLC_SERVER_KEY_INVALID",
  "ERLC_KEY_MISSING",
  "ERLC_RATE_LIMITED",
]);
export const FIRST_PAUSE_MS = 30_000;
export const LONGEST_PAUSE_MS = 600_000;

interface Pause {
  error: ApiError;
  wait: number;
  until: number;
}

export class GameCallPause {
  private readonly pauses = new Map<string, Pause>();

  constructor(
    private readonly log: ApiLog,
    private readonly now: () => number = Date.now,
  ) {}

  async run<T>(guildId: string, call: () => Promise<T>): Promise<T> {
    const paused = this.pauses.get(guildId);
    if (paused && paused.until > this.now()) throw paused.error;
    let result: T;
    try {
      result = await call();
    } catch (error) {
      this.failed(guildId, error);
      throw error;
    }
    if (this.pauses.delete(guildId)) this.log("info", `ER:LC requests for ${guildId} resumed`);
    return result;
  }

  resume(guildId: string): void {
    this.pauses.delete(guildId);
  }

  /** The current wait of a server's pause, for tests and diagnostics. */
  waitOf(guildId: string): number | null {
    return this.pauses.get(guildId)?.wait ?? null;
  }

  private failed(guildId: string, error: unknown): void {
    if (!isApiError(error) || !PAUSE_CODES.has(error.code)) return;
    const previous = this.pauses.get(guildId);
    const sameCode = previous?.error.code === error.code;
    const wait = sameCode && previous ? Math.min(previous.wait * 2, LONGEST_PAUSE_MS) : FIRST_PAUSE_MS;
    this.pauses.set(guildId, { error, wait, until: this.now() + wait });
    if (!sameCode) this.log("warn", `ER:LC requests for ${guildId} paused: ${error.code}`);
  }
}
