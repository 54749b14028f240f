// The page's one web-service client.

import { bridgeTransport, browserTransport } from "../bridge/http";
import { runsInPlainBrowser } from "../bridge/native-bridge";
import { webApiBase } from "../hosts";
import { logLine } from "../log/log";
import { currentSession } from "../session/session-store";
import { ApiClient } from "./client";
import { GameCallPause } from "./game-call-pause";
import { makeOperations } from "./operations";

const apiLog = (level: "info" | "warn" | "error", text: string) => logLine(level, "api", text);

export const apiClient = new ApiClient({
  baseUrl: webApiBase(),
  sessionToken: () => currentSession()?.session ?? null,
  transport: (request) => (runsInPlainBrowser() ? browserTransport(request) : bridgeTransport(request)),
  log: apiLog,
});

export const gameCallPause = new GameCallPause(apiLog);

export const api = makeOperations(apiClient, gameCallPause, () => crypto.randomUUID());

export { ApiError, failureText, isApiError } from "./api-error";
export type { Api } from "./operations";
