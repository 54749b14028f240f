// A scripted HTTP transport and a memory log for the client's unit tests.
import type { HttpRequest, HttpResponse, HttpTransport } from "../shared/bridge/http";

export interface ScriptedReply {
  status?: number;
  statusText?: string;
  body?: string | null;
  /** Pieces of a body that arrive one by one; `error` makes reading fail after them. */
  chunks?: string[];
  error?: string;
  throws?: string;
}

export class FakeTransport {
  readonly sent: HttpRequest[] = [];
  private readonly replies: Array<(request: HttpRequest) => ScriptedReply | Promise<ScriptedReply>> = [];
  fallback: ScriptedReply = { status: 200, body: '{"data":null,"timestamp":"t"}' };

  next(reply: ScriptedReply | ((request: HttpRequest) => ScriptedReply | Promise<ScriptedReply>)): this {
    this.replies.push(typeof reply === "function" ? reply : () => reply);
    return this;
  }

  readonly transport: HttpTransport = async (request) => {
    this.sent.push(request);
    const script = this.replies.shift();
    const reply = script ? await script(request) : this.fallback;
    if (reply.throws) throw new Error(reply.throws);
    const encoder = new TextEncoder();
    const pieces = reply.chunks ?? (reply.body === null || reply.body === undefined ? [] : [reply.body]);
    let cancelled = false;
    async function* chunks(): AsyncGenerator<Uint8Array> {
      for (const piece of pieces) {
        if (cancelled) return;
        await Promise.resolve();
        yield encoder.encode(piece);
      }
      if (reply.error) throw new Error(reply.error);
    }
    const status = reply.status ?? 200;
    const response: HttpResponse = {
      status,
      statusText: reply.statusText ?? "OK",
      ok: status >= 200 && status < 300,
      chunks: reply.body === null ? null : chunks(),
      cancel: () => {
        cancelled = true;
      },
    };
    return response;
  };
}

export class MemoryLog {
  readonly lines: Array<{ level: string; text: string }> = [];
  readonly log = (level: "info" | "warn" | "error", text: string) => {
    this.lines.push({ level, text });
  };
  texts(): string[] {
    return this.lines.map((line) => line.text);
  }
}

export const envelope = (data: unknown) => JSON.stringify({ data, timestamp: "2026-01-01T00:00:00Z" });
export const serviceError = (code: string, detail: string) =>
  JSON.stringify({ error: "Bad", detail, code, issues: null, requestId: "r", timestamp: "t" });
