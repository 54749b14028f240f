// The toast stack: merging repeats, per-toast timers, and the pause while the pointer is
// over the stack. Timers and the clock are injected so the rules can be tested alone.

export type ToastKind = "done" | "prompt" | "error" | "modcall";

export interface ToastAction {
  label: string;
  run: () => void;
}

export interface ToastRequest {
  kind?: ToastKind;
  title: string;
  meta?: string;
  body?: string;
  source?: string;
  action?: ToastAction;
}

export interface ShownToast extends ToastRequest {
  kind: ToastKind;
  id: number;
  key: string;
  count: number;
}

export const TOAST_DURATION_MS: Record<ToastKind, number> = {
  done: 4_500,
  prompt: 12_000,
  error: 7_000,
  modcall: 12_000,
};
export const MAX_TOASTS = 30;
export const VISIBLE_COLLAPSED = 3;
export const VISIBLE_EXPANDED = 6;
export const MIN_REMAINING_AFTER_PAUSE_MS = 1_200;

export interface Clock {
  now(): number;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
}

interface Timer {
  timeout: unknown;
  deadline: number;
  remaining: number;
}

export interface ToastStackState {
  toasts: ShownToast[];
  expanded: boolean;
}

export function mergeKey(request: ToastRequest): string {
  return `${request.kind ?? "done"}|${request.meta ?? ""}|${request.title}`;
}

export class ToastStore {
  private toasts: ShownToast[] = [];
  private readonly timers = new Map<number, Timer>();
  private expanded = false;
  private nextId = 1;
  private readonly listeners = new Set<() => void>();
  private snapshot: ToastStackState = { toasts: [], expanded: false };

  constructor(private readonly clock: Clock) {}

  state(): ToastStackState {
    return this.snapshot;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  show(request: ToastRequest): number {
    const kind = request.kind ?? "done";
    const key = mergeKey(request);
    const existing = this.toasts.find((toast) => toast.key === key);
    let toast: ShownToast;
    if (existing) {
      toast = { ...request, kind, id: existing.id, key, count: existing.count + 1 };
      this.toasts = [toast, ...this.toasts.filter((other) => other.id !== existing.id)];
    } else {
      toast = { ...request, kind, id: this.nextId++, key, count: 1 };
      this.toasts = [toast, ...this.toasts];
      for (const dropped of this.toasts.slice(MAX_TOASTS)) this.stopTimer(dropped.id);
      this.toasts = this.toasts.slice(0, MAX_TOASTS);
    }
    this.startTimer(toast.id, TOAST_DURATION_MS[kind]);
    this.changed();
    return toast.id;
  }

  dismiss(id: number): void {
    if (!this.toasts.some((toast) => toast.id === id)) return;
    this.stopTimer(id);
    this.toasts = this.toasts.filter((toast) => toast.id !== id);
    if (this.toasts.length === 0 && this.expanded) this.collapse();
    this.changed();
  }

  clear(): void {
    for (const toast of this.toasts) this.stopTimer(toast.id);
    this.toasts = [];
    if (this.expanded) this.collapse();
    this.changed();
  }

  /** The pointer entered the stack: expand it and hold every timer. */
  pointerEntered(): void {
    if (this.expanded || this.toasts.length === 0) return;
    this.expanded = true;
    const now = this.clock.now();
    for (const timer of this.timers.values()) {
      if (timer.timeout !== null) this.clock.clearTimeout(timer.timeout);
      timer.timeout = null;
      timer.remaining = Math.max(MIN_REMAINING_AFTER_PAUSE_MS, timer.deadline - now);
    }
    this.changed();
  }

  pointerLeft(): void {
    if (!this.expanded) return;
    this.collapse();
    this.changed();
  }

  private collapse(): void {
    this.expanded = false;
    for (const [id, timer] of this.timers) this.arm(id, timer, timer.remaining);
  }

  private startTimer(id: number, ms: number): void {
    this.stopTimer(id);
    const timer: Timer = { timeout: null, deadline: this.clock.now() + ms, remaining: ms };
    this.timers.set(id, timer);
    if (!this.expanded) this.arm(id, timer, ms);
  }

  private arm(id: number, timer: Timer, ms: number): void {
    timer.deadline = this.clock.now() + ms;
    timer.remaining = ms;
    timer.timeout = this.clock.setTimeout(() => {
      timer.timeout = null;
      this.dismiss(id);
    }, ms);
  }

  private stopTimer(id: number): void {
    const timer = this.timers.get(id);
    if (timer?.timeout != null) this.clock.clearTimeout(timer.timeout);
    this.timers.delete(id);
  }

  private changed(): void {
    this.snapshot = { toasts: this.toasts, expanded: this.expanded };
    for (const listener of this.listeners) listener();
  }
}
