// HTTP through the native side's fetch commands. The page never opens a socket itself:
// the native side reaches only the web API host and hands the body back in chunks, so
// the live event stream can be read as it arrives.

import { invoke } from "./native-bridge";

export interface HttpRequest {
  method: string;
  url: string;
  headers: Record<string, string>;
  body?: string;
  connectTimeoutMs: number;
  signal?: AbortSignal;
}

export interface HttpResponse {
  status: number;
  statusText: string;
  ok: boolean;
  /** The body as it arrives; null when the reply has none. */
  chunks: AsyncIterable<Uint8Array> | null;
  /** Stops reading the body. */
  cancel(): void;
}

export type HttpTransport = (request: HttpRequest) => Promise<HttpResponse>;

interface SentReply {
  status: number;
  statusText: string;
  bodyRid: number | null;
}

interface BodyChunk {
  chunk: string;
  done: boolean;
}

function abortError(): Error {
  return new DOMException("The request was aborted", "AbortError");
}

function decodeBase64(text: string): Uint8Array {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i += 1) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

/** Rejects as soon as the signal aborts, whatever the native call is doing. */
function raceAbort<T>(promise: Promise<T>, signal: AbortSignal | undefined, onAbort: () => void): Promise<T> {
  if (!signal) return promise;
  if (signal.aborted) {
    onAbort();
    return Promise.reject(abortError());
  }
  return new Promise<T>((resolve, reject) => {
    const abort = () => {
      onAbort();
      reject(abortError());
    };
    signal.addEventListener("abort", abort, { once: true });
    promise.then(
      (value) => {
        signal.removeEventListener("abort", abort);
        resolve(value);
      },
      (error: unknown) => {
        signal.removeEventListener("abort", abort);
        reject(error);
      },
    );
  });
}

export const bridgeTransport: HttpTransport = async (request) => {
  const rid = await invoke<number>("plugin:http|fetch", {
    request: {
      method: request.method,
      url: request.url,
      headers: Object.entries(request.headers),
      body: request.body ?? null,
      connectTimeoutMs: request.connectTimeoutMs,
    },
  });
  const cancelRequest = () => void invoke("plugin:http|fetch_cancel", { rid }).catch(() => undefined);
  const sent = await raceAbort(invoke<SentReply>("plugin:http|fetch_send", { rid }), request.signal, cancelRequest);
  const bodyRid = sent.bodyRid;
  let cancelled = false;
  const cancelBody = () => {
    if (cancelled || bodyRid === null) return;
    cancelled = true;
    void invoke("plugin:http|fetch_cancel_body", { rid: bodyRid }).catch(() => undefined);
  };
  async function* chunks(): AsyncGenerator<Uint8Array> {
    if (bodyRid === null) return;
    while (!cancelled) {
      const part = await raceAbort(
        invoke<BodyChunk>("plugin:http|fetch_read_body", { rid: bodyRid }),
        request.signal,
        cancelBody,
      );
      if (part.chunk) yield decodeBase64(part.chunk);
      if (part.done) return;
    }
  }
  return {
    status: sent.status,
    statusText: sent.statusText,
    ok: sent.status >= 200 && sent.status < 300,
    chunks: bodyRid === null ? null : chunks(),
    cancel: cancelBody,
  };
};

/** The browser's own fetch, for the development server only. */
export const browserTransport: HttpTransport = async (request) => {
  const reply = await fetch(request.url, {
    method: request.method,
    headers: request.headers,
    body: request.body ?? null,
    signal: request.signal ?? null,
  });
  const reader = reply.body?.getReader() ?? null;
  async function* chunks(): AsyncGenerator<Uint8Array> {
    if (!reader) return;
    for (;;) {
      const { value, done } = await reader.read();
      if (value) yield value;
      if (done) return;
    }
  }
  return {
    status: reply.status,
    statusText: reply.statusText,
    ok: reply.ok,
    chunks: reader ? chunks() : null,
    cancel: () => void reader?.cancel().catch(() => undefined),
  };
};

/** Reads a whole body as UTF-8 text. */
export async function readText(response: HttpResponse): Promise<string> {
  if (!response.chunks) return "";
  const decoder = new TextDecoder();
  let text = "";
  for await (const chunk of response.chunks) text += decoder.decode(chunk, { stream: true });
  return text + decoder.decode();
}
