// Page log lines: "[<scope>] <text>" into the native log, or the console in a plain browser.

import { LogLevel, nativeBridge, runsInPlainBrowser } from "../bridge/native-bridge";
import { describeError, noticeText } from "./describe-error";

export type LogScope = "main" | "overlay" | "panel" | "ipc" | "api" | "auth" | "notice" | "render";
export type PageLogLevel = "info" | "warn" | "error";

export function logLine(level: PageLogLevel, scope: LogScope, text: string): void {
  const line = `[${scope}] ${text}`;
  const bridge = nativeBridge();
  if (!bridge || runsInPlainBrowser()) {
    console[level](line);
    return;
  }
  try {
    void bridge.log(LogLevel[level], line).catch(() => undefined);
  } catch {
    // A log line that cannot be delivered is dropped; logging never fails a caller.
  }
}

export function logError(scope: LogScope, error: unknown, prefix?: string): void {
  const text = describeError(error);
  logLine("error", scope, prefix ? `${prefix}: ${text}` : text);
}

export function logNotice(text: string, error?: unknown): void {
  logLine("warn", "notice", error === undefined ? text : `${text}: ${noticeText(error)}`);
}
