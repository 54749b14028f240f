// The boot gate: checks for a required update before anything shows, installs it at once,
// and holds a splash until the live feed is up (or has had its chance), and again for a
// moment after every server switch.

import { MAKER_SITE_NAME } from "../../shared/hosts";

export const UPDATE_CHECK_LIMIT_MS = 6_000;
export const LIVE_FEED_WAIT_MS = 5_000;
export const SPLASH_MIN_MS = 900;
export const SWITCH_SPLASH_MAX_MS = 3_500;
export const SWITCH_AFTER_CONNECT_MS = 500;

export type GateKind = "checking" | "downloading" | "installing" | "failed" | "loading";

export interface GateState {
  kind: GateKind;
  percent: number | null;
  rejected: boolean;
  /** The first splash has closed. */
  ready: boolean;
  /** The splash covers the window. */
  splash: boolean;
  /** The label of the server being switched to, while its splash shows; "" without a label. */
  switching: string | null;
}

export interface GateFeed {
  serverId: string | null;
  serverLabel: string | null;
  expected: boolean;
  connected: boolean;
}

export interface GateTimers {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
}

export interface GateCommands {
  checkUpdate(): Promise<string | null>;
  installUpdate(onProgress: (message: unknown) => void): Promise<unknown>;
}

/** A field of an update progress message ({event, total}, {event, downloaded}, {event}). */
export function progressField(message: unknown, name: string): unknown {
  return typeof message === "object" && message !== null ? (message as Record<string, unknown>)[name] : undefined;
}

export function progressPercent(downloaded: number, total: number | null): number | null {
  if (!total || total <= 0) return null;
  return Math.min(100, Math.round((downloaded * 100) / total));
}

export class BootGate {
  private state: GateState = {
    kind: "checking",
    percent: null,
    rejected: false,
    ready: false,
    splash: true,
    switching: null,
  };
  private mountedAt = 0;
  private total: number | null = null;
  private liveWaitOver = false;
  private shownServer: string | null = null;
  private feed: GateFeed = { serverId: null, serverLabel: null, expected: false, connected: false };
  private timers = new Set<unknown>();
  private closeTimer: unknown = null;
  private switchTimers: unknown[] = [];
  private switchConnectArmed = false;
  private stopped = false;
  private listeners = new Set<() => void>();

  constructor(
    private readonly commands: GateCommands,
    private readonly clock: GateTimers,
  ) {}

  snapshot(): GateState {
    return this.state;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  start(): void {
    this.mountedAt = this.clock.now();
    let settled = false;
    const settle = (version: string | null) => {
      if (settled || this.stopped) return;
      settled = true;
      if (version) this.install();
      else this.beginLoading();
    };
    this.later(() => settle(null), UPDATE_CHECK_LIMIT_MS);
    this.commands.checkUpdate().then(
      (version) => settle(typeof version === "string" && version ? version : null),
      () => settle(null),
    );
  }

  stop(): void {
    this.stopped = true;
    for (const timer of this.timers) this.clock.clearTimeout(timer);
    this.timers.clear();
  }

  /** Called whenever the chosen server or the live feed's state changes. */
  setFeed(feed: GateFeed): void {
    this.feed = feed;
    if (!this.state.ready) {
      this.tryFirstClose();
      return;
    }
    if (feed.serverId !== this.shownServer) this.beginSwitch();
    else if (this.state.switching !== null && feed.connected && !this.switchConnectArmed) {
      this.switchConnectArmed = true;
      this.switchTimers.push(this.later(() => this.endSwitch(), SWITCH_AFTER_CONNECT_MS));
    }
  }

  /** "Try again" after a failed download. */
  retry(): void {
    if (this.state.kind === "failed" && !this.state.rejected) this.install();
  }

  private install(): void {
    this.total = null;
    this.set({ kind: "downloading", percent: null, rejected: false });
    this.commands
      .installUpdate((message) => {
        const event = progressField(message, "event");
        if (event === "started") {
          const total = progressField(message, "total");
          this.total = typeof total === "number" ? total : null;
        } else if (event === "progress") {
          const downloaded = progressField(message, "downloaded");
          if (typeof downloaded === "number") this.set({ percent: progressPercent(downloaded, this.total) });
        } else if (event === "installing") {
          this.set({ kind: "installing", percent: 100 });
        }
      })
      .then(
        (reply) => {
          // Nothing was offered after all: carry on without an update.
          if (reply === null && this.state.kind !== "installing") this.beginLoading();
        },
        (error: unknown) => {
          const text = typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
          this.set({ kind: "failed", rejected: text.includes("E_UPDATE_SIGNATURE"), percent: null });
        },
      );
  }

  private beginLoading(): void {
    if (this.state.kind === "loading") return;
    this.set({ kind: "loading" });
    this.later(() => {
      this.liveWaitOver = true;
      this.tryFirstClose();
    }, LIVE_FEED_WAIT_MS);
    this.tryFirstClose();
  }

  private tryFirstClose(): void {
    if (this.state.ready || this.state.kind !== "loading") return;
    if (this.feed.expected && !this.feed.connected && !this.liveWaitOver) return;
    const waited = this.clock.now() - this.mountedAt;
    if (waited >= SPLASH_MIN_MS) {
      this.shownServer = this.feed.serverId;
      this.set({ ready: true, splash: false });
      return;
    }
    if (this.closeTimer === null) {
      this.closeTimer = this.later(() => {
        this.closeTimer = null;
        this.tryFirstClose();
      }, SPLASH_MIN_MS - waited);
    }
  }

  private beginSwitch(): void {
    this.clearSwitchTimers();
    this.shownServer = this.feed.serverId;
    if (this.feed.serverId === null) {
      this.set({ splash: false, switching: null });
      return;
    }
    this.set({ splash: true, switching: this.feed.serverLabel ?? "" });
    this.switchTimers.push(this.later(() => this.endSwitch(), SWITCH_SPLASH_MAX_MS));
    if (this.feed.connected) {
      this.switchConnectArmed = true;
      this.switchTimers.push(this.later(() => this.endSwitch(), SWITCH_AFTER_CONNECT_MS));
    }
  }

  private endSwitch(): void {
    this.clearSwitchTimers();
    this.set({ splash: false, switching: null });
  }

  private clearSwitchTimers(): void {
    for (const timer of this.switchTimers) {
      this.clock.clearTimeout(timer);
      this.timers.delete(timer);
    }
    this.switchTimers = [];
    this.switchConnectArmed = false;
  }

  private later(run: () => void, ms: number): unknown {
    const timer = this.clock.setTimeout(() => {
      this.timers.delete(timer);
      if (!this.stopped) run();
    }, ms);
    this.timers.add(timer);
    return timer;
  }

  private set(change: Partial<GateState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }
}

export const REJECTED_SPLASH_TEXT = `This update can't install by itself. Download the latest version from ${MAKER_SITE_NAME} to keep using Tavrin.`;
export const FAILED_UPDATE_TEXT = "The update didn't download. Check your connection and try again.";

export function splashText(state: GateState, serverLabel: string | null): string {
  if (state.switching !== null) return state.switching ? `Loading ${state.switching}` : "Loading your server";
  switch (state.kind) {
    case "checking":
      return "Checking for updates";
    case "downloading":
      return `Downloading the latest version${state.percent === null ? "" : ` · ${state.percent}%`}`;
    case "installing":
      return "Installing. Tavrin will reopen by itself.";
    case "failed":
      return state.rejected ? REJECTED_SPLASH_TEXT : FAILED_UPDATE_TEXT;
    case "loading":
      return serverLabel ? `Connecting to ${serverLabel}` : "Starting up";
  }
}
