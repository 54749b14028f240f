// Sending requests to the web service: the envelope, the error record, failure logging
// and the shared in-flight GETs; and the live event stream.

import type { HttpResponse, HttpTransport } from "../bridge/http";
import { parseFrames, type EventFrame } from "../live/parse-frames";
import { asServiceErrorBody, ApiError, networkError, streamClosed, unexpectedResponse } from "./api-error";
import { FailureMemory, type ApiLog } from "./failure-memory";

export const CONNECT_TIMEOUT_MS = 10_000;
export const REQUEST_TIMEOUT_MS = 20_000;

export type Method = "GET" | "POST" | "DELETE";
export type QueryValue = string | number | boolean | undefined;

export interface RequestDescription {
  method: Method;
  path: string;
  query?: Record<string, QueryValue>;
  body?: unknown;
  idempotencyKey?: string;
}

export interface Paging {
  hasMore: boolean;
  cursor: string | null;
}

export interface Envelope<T> {
  data: T;
  page?: Paging;
  timestamp: string;
}

export interface StreamHandle {
  close(): void;
}

export interface ApiClientOptions {
  baseUrl: string;
  sessionToken: () => string | null;
  transport: HttpTransport;
  log: ApiLog;
}

function queryString(query: Record<string, QueryValue> | undefined): string {
  if (!query) return "";
  const pairs = new URLSearchParams();
  for (const [key, value] of Object.entries(query)) if (value !== undefined) pairs.append(key, String(value));
  const text = pairs.toString();
  return text ? `?${text}` : "";
}

async function readBody(response: HttpResponse): Promise<string> {
  if (!response.chunks) return "";
  const decoder = new TextDecoder();
  let text = "";
  for await (const chunk of response.chunks) text += decoder.decode(chunk, { stream: true });
  return text + decoder.decode();
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** Told the token a request carried when the service answered it with 401. */
export type SessionRejectedListener = (token: string) => void;

export class ApiClient {
  private readonly failures: FailureMemory;
  private readonly inFlight = new Map<string, Promise<Envelope<unknown>>>();
  private readonly rejectedListeners = new Set<SessionRejectedListener>();

  constructor(private readonly options: ApiClientOptions) {
    this.failures = new FailureMemory(options.log);
  }

  request<T>(description: RequestDescription): Promise<Envelope<T>> {
    const url = `${this.options.baseUrl}${description.path}${queryString(description.query)}`;
    if (description.method !== "GET") return this.send<T>(description, url);
    // Keyed by token as well: a reply to one user's request never reaches the next user.
    const key = `${this.options.sessionToken() ?? ""} ${url}`;
    const pending = this.inFlight.get(key);
    if (pending) return pending as Promise<Envelope<T>>;
    const call = this.send<T>(description, url).finally(() => {
      if (this.inFlight.get(key) === call) this.inFlight.delete(key);
    });
    this.inFlight.set(key, call);
    return call;
  }

  /**
   * Listens for the service turning down a session: a 401 to any request or stream that
   * carried a token. Returns the unsubscribe.
   */
  onSessionRejected(listener: SessionRejectedListener): () => void {
    this.rejectedListeners.add(listener);
    return () => this.rejectedListeners.delete(listener);
  }

  stream(path: string, onFrame: (frame: EventFrame) => void, onEnd: (error: ApiError) => void): StreamHandle {
    const controller = new AbortController();
    let closed = false;
    const key = `STREAM ${path}`;
    const run = async () => {
      let response: HttpResponse;
      const headers = this.headers("text/event-stream", undefined, undefined);
      try {
        response = await this.options.transport({
          method: "GET",
          url: `${this.options.baseUrl}${path}`,
          headers,
          connectTimeoutMs: CONNECT_TIMEOUT_MS,
          signal: controller.signal,
        });
      } catch (cause) {
        if (closed) return;
        const error = networkError();
        this.failures.report(key, error, cause);
        onEnd(error);
        return;
      }
      if (closed) {
        response.cancel();
        return;
      }
      if (!response.ok || !response.chunks) {
        const error = await this.failedReply(response);
        if (closed) return;
        this.failures.report(key, error);
        this.noteRejection(error, headers);
        onEnd(error);
        return;
      }
      this.failures.succeeded(key);
      const decoder = new TextDecoder();
      let rest = "";
      try {
        for await (const chunk of response.chunks) {
          if (closed) return;
          const parsed = parseFrames(rest, decoder.decode(chunk, { stream: true }));
          rest = parsed.rest;
          for (const frame of parsed.frames) {
            if (closed) return;
            onFrame(frame);
          }
        }
      } catch (cause) {
        if (closed) return;
        const error = networkError();
        this.failures.report(key, error, cause);
        onEnd(error);
        return;
      }
      if (!closed) onEnd(streamClosed());
    };
    void run();
    return {
      close: () => {
        if (closed) return;
        closed = true;
        controller.abort();
      },
    };
  }

  private headers(accept: string, body: unknown, idempotencyKey: string | undefined): Record<string, string> {
    const headers: Record<string, string> = { accept };
    const token = this.options.sessionToken();
    if (token) headers["x-session"] = token;
    if (body !== undefined) headers["content-type"] = "application/json";
    if (idempotencyKey) headers["idempotency-key"] = idempotencyKey;
    return headers;
  }

  private noteRejection(error: ApiError, headers: Record<string, string>): void {
    const token = headers["x-session"];
    if (error.status !== 401 || !token) return;
    for (const listener of [...this.rejectedListeners]) listener(token);
  }

  private async failedReply(response: HttpResponse): Promise<ApiError> {
    let text: string;
    try {
      text = await readBody(response);
    } catch {
      text = "";
    }
    const body = asServiceErrorBody(parseJson(text));
    return body ? new ApiError(response.status, body) : unexpectedResponse(response.status, response.statusText);
  }

  private async send<T>(description: RequestDescription, url: string): Promise<Envelope<T>> {
    const key = `${description.method} ${description.path}`;
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), REQUEST_TIMEOUT_MS);
    try {
      let response: HttpResponse;
      let text: string;
      const headers = this.headers("application/json", description.body, description.idempotencyKey);
      try {
        response = await this.options.transport({
          method: description.method,
          url,
          headers,
          ...(description.body === undefined ? {} : { body: JSON.stringify(description.body) }),
          connectTimeoutMs: CONNECT_TIMEOUT_MS,
          signal: controller.signal,
        });
        if (!response.ok) {
          const error = await this.failedReply(response);
          this.failures.report(key, error);
          this.noteRejection(error, headers);
          throw error;
        }
        text = response.status === 204 ? "" : await readBody(response);
      } catch (cause) {
        if (cause instanceof ApiError) throw cause;
        const error = networkError();
        this.failures.report(key, error, cause);
        throw error;
      }
      if (response.status === 204) {
        this.failures.succeeded(key);
        return { data: undefined as T, timestamp: new Date().toISOString() };
      }
      const parsed = parseJson(text);
      if (parsed === null || typeof parsed !== "object") {
        // A success whose body is no envelope is not treated as a success.
        const error = unexpectedResponse(response.status, response.statusText);
        this.failures.report(key, error);
        throw error;
      }
      this.failures.succeeded(key);
      return parsed as Envelope<T>;
    } finally {
      clearTimeout(timer);
    }
  }
}
