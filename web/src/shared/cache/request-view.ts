// One view of a keyed web-service result: what it shows, when it calls again, and the
// rule that only its newest call may update it. The hook in use-request.ts renders it.

import { failureText, isUnreachable } from "../api/api-error";
import { cachedAt, readCache, shareRequest, writeCache } from "./request-cache";

export interface ViewState<T> {
  key: string | null;
  data: T | null;
  error: string | null;
  loading: boolean;
  /** When the data shown arrived (milliseconds), or null when unknown or none is shown. */
  updatedAt: number | null;
  /** The latest call failed because the service could not be reached or was failing. */
  unreachable: boolean;
}

export interface ViewEnvironment {
  isVisible(): boolean;
  /** Calls the listener on window focus and on visibility changes; returns the unsubscribe. */
  onWake(listener: () => void): () => void;
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(timer: unknown): void;
}

export const browserViewEnvironment: ViewEnvironment = {
  isVisible: () => document.visibilityState === "visible",
  onWake: (listener) => {
    window.addEventListener("focus", listener);
    document.addEventListener("visibilitychange", listener);
    return () => {
      window.removeEventListener("focus", listener);
      document.removeEventListener("visibilitychange", listener);
    };
  },
  setInterval: (run, ms) => window.setInterval(run, ms),
  clearInterval: (timer) => window.clearInterval(timer as number),
};

const IDLE: ViewState<never> = {
  key: null,
  data: null,
  error: null,
  loading: false,
  updatedAt: null,
  unreachable: false,
};

export class RequestView<T> {
  private state: ViewState<T> = IDLE;
  private sequence = 0;
  private fetch: () => Promise<T> = () => Promise.reject(new Error("no fetch"));
  private persisted = false;
  private stopWatching: (() => void) | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly env: ViewEnvironment) {}

  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  readonly getState = (): ViewState<T> => this.state;

  /** The fetch function of the latest render; calls always use the newest one. */
  setFetch(fetch: () => Promise<T>): void {
    this.fetch = fetch;
  }

  /** Starts showing a key (or nothing, for null), with its refresh interval and persistence. */
  show(key: string | null, intervalMs: number | null, persisted: boolean): void {
    this.stop();
    this.sequence += 1; // calls for an earlier key no longer count
    this.persisted = persisted;
    if (key === null) {
      this.set(IDLE);
      return;
    }
    const data = readCache<T>(key, persisted);
    this.set({
      key,
      data,
      error: null,
      loading: true,
      updatedAt: data === null ? null : cachedAt(key),
      unreachable: false,
    });
    this.call(false);
    const soft = () => {
      if (this.env.isVisible()) this.call(false);
    };
    const stopWake = this.env.onWake(soft);
    const timer = intervalMs ? this.env.setInterval(soft, intervalMs) : null;
    this.stopWatching = () => {
      stopWake();
      if (timer !== null) this.env.clearInterval(timer);
    };
  }

  /** A soft call joins one under way and refreshes silently behind shown data; a forced one always calls. */
  call(forced: boolean): void {
    const key = this.state.key;
    if (key === null) return;
    this.sequence += 1;
    const mine = this.sequence;
    const persisted = this.persisted;
    if (forced || this.state.data === null) this.set({ ...this.state, loading: true });
    shareRequest(key, () => this.fetch(), forced).then(
      (result) => {
        const at = Date.now();
        writeCache(key, result, persisted, at);
        if (mine === this.sequence)
          this.set({ key, data: result, error: null, loading: false, updatedAt: at, unreachable: false });
      },
      (error: unknown) => {
        if (mine === this.sequence)
          this.set({ ...this.state, error: failureText(error), loading: false, unreachable: isUnreachable(error) });
      },
    );
  }

  stop(): void {
    this.stopWatching?.();
    this.stopWatching = null;
  }

  private set(state: ViewState<T>): void {
    this.state = state;
    for (const listener of this.listeners) listener();
  }
}
