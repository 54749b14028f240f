// Logs each distinct failure of a call once: the same status and code again stays quiet
// until the call succeeds.

import { describeError } from "../log/describe-error";
import type { ApiError } from "./api-error";

export type ApiLog = (level: "info" | "warn" | "error", text: string) => void;

export class FailureMemory {
  private readonly last = new Map<string, string>();

  constructor(private readonly log: ApiLog) {}

  report(key: string, error: ApiError, cause?: unknown): void {
    const value = `${error.status} ${error.code}`;
    if (this.last.get(key) === value) return;
    this.last.set(key, value);
    const suffix = cause === undefined ? "" : ` (${describeError(cause)})`;
    const level = error.status === 0 || error.status >= 500 ? "error" : "warn";
    this.log(level, `${key} failed: ${value}${suffix}`);
  }

  succeeded(key: string): void {
    this.last.delete(key);
  }
}
