// One live event stream for the chosen server, reopened with a growing delay.

import type { EventFrame } from "../../shared/live/parse-frames";
import type { ApiError } from "../../shared/api/api-error";
import type { StreamHandle } from "../../shared/api/client";

export const FIRST_RECONNECT_MS = 15_000;
export const LONGEST_RECONNECT_MS = 300_000;

export interface LiveFeedPorts {
  open(guildId: string, onFrame: (frame: EventFrame) => void, onEnd: (error: ApiError) => void): StreamHandle;
  resume(guildId: string): void;
  deliver(frame: EventFrame): void;
  connected(guildId: string): void;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

export class LiveFeed {
  private stream: StreamHandle | null = null;
  private timer: unknown = null;
  private delay = FIRST_RECONNECT_MS;
  private stopped = false;

  constructor(
    private readonly guildId: string,
    private readonly ports: LiveFeedPorts,
  ) {}

  start(): void {
    this.open();
  }

  /** The wait before the next reopen. */
  nextDelay(): number {
    return this.delay;
  }

  stop(): void {
    this.stopped = true;
    if (this.timer !== null) this.ports.clearTimer(this.timer);
    this.timer = null;
    this.stream?.close();
    this.stream = null;
  }

  private open(): void {
    this.timer = null;
    if (this.stopped) return;
    this.stream = this.ports.open(
      this.guildId,
      (frame) => this.frame(frame),
      () => this.ended(),
    );
  }

  private frame(frame: EventFrame): void {
    if (this.stopped) return;
    if (frame.event !== "error") {
      this.ports.connected(this.guildId);
      this.delay = FIRST_RECONNECT_MS;
      this.ports.resume(this.guildId);
    }
    this.ports.deliver(frame);
  }

  private ended(): void {
    if (this.stopped) return;
    this.stream = null;
    const wait = this.delay;
    this.delay = Math.min(this.delay * 2, LONGEST_RECONNECT_MS);
    this.timer = this.ports.setTimer(() => this.open(), wait);
  }
}
