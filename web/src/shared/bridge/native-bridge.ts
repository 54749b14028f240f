// The one contract between the pages and the native side. The native program injects a
// script at document start that puts an object of this shape on `window.__TAVRIN__`;
// README.md beside this file describes it for the native implementation. Nothing else in
// the pages touches that global.

/** Log levels as the native log numbers them. */
export const LogLevel = { trace: 1, debug: 2, info: 3, warn: 4, error: 5 } as const;
export type LogLevelNumber = (typeof LogLevel)[keyof typeof LogLevel];

export type WindowLabel = "main" | "overlay" | "panel";

/** What a listener receives for every event addressed to its window. */
export interface BridgeEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface NativeBridge {
  /** Label of the window this page runs in. */
  readonly windowLabel: WindowLabel;
  /**
   * Calls a native command with a JSON object of arguments. Resolves with the reply's JSON
   * value; rejects with the native error string unchanged.
   */
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to an event addressed to this window; resolves with the subscription id. */
  listen(event: string, handler: (event: BridgeEvent) => void): Promise<number>;
  unlisten(event: string, id: number): Promise<void>;
  /** Sends an event to every window. */
  emit(event: string, payload?: unknown): Promise<void>;
  /** Sends an event to the window with that label only. */
  emit_to(label: WindowLabel, event: string, payload?: unknown): Promise<void>;
  /** Writes one line into the native log. */
  log(level: LogLevelNumber, message: string): Promise<void>;
}

declare global {
  interface Window {
    __TAVRIN__?: NativeBridge;
  }
}

/** The bridge the native program installed, or null in a plain browser. */
export function nativeBridge(): NativeBridge | null {
  return typeof window !== "undefined" && window.__TAVRIN__ ? window.__TAVRIN__ : null;
}

/**
 * Whether the pages run outside the desktop program. Only the development server in a
 * plain browser may do so; a built page always expects the native side, so a missing
 * bridge there is a failure and never a reason to keep secrets in page storage.
 */
export function runsInPlainBrowser(): boolean {
  return __TAVRIN_BROWSER_DEV__ && nativeBridge() === null;
}

export class BridgeMissingError extends Error {
  constructor() {
    super("the native bridge is not available");
    this.name = "BridgeMissingError";
  }
}

function requireBridge(): NativeBridge {
  const bridge = nativeBridge();
  if (!bridge) throw new BridgeMissingError();
  return bridge;
}

export function windowLabel(): WindowLabel | null {
  return nativeBridge()?.windowLabel ?? null;
}

/** Calls a native command; the rejection value is the native error string, unchanged. */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await requireBridge().invoke(cmd, args)) as T;
}

export type Unlisten = () => void;

/** Subscribes to an event; resolves with a function that ends the subscription. */
export async function listen<T = unknown>(event: string, handler: (event: BridgeEvent<T>) => void): Promise<Unlisten> {
  const bridge = requireBridge();
  const id = await bridge.listen(event, handler as (event: BridgeEvent) => void);
  let done = false;
  return () => {
    if (done) return;
    done = true;
    void bridge.unlisten(event, id).catch(() => undefined);
  };
}

export async function emitTo(label: WindowLabel, event: string, payload?: unknown): Promise<void> {
  await requireBridge().emit_to(label, event, payload);
}

export async function emit(event: string, payload?: unknown): Promise<void> {
  await requireBridge().emit(event, payload);
}

export async function nativeLog(level: LogLevelNumber, message: string): Promise<void> {
  await requireBridge().log(level, message);
}

/**
 * A channel for a command that reports progress: the command receives `{channel: name}`
 * and the native side emits each message as the event `name` to the calling window.
 */
let channelCounter = 0;
export async function openChannel<T>(
  handler: (message: T) => void,
): Promise<{ arg: { channel: string }; close: Unlisten }> {
  channelCounter += 1;
  const name = `tavrin://channel/${Date.now().toString(36)}-${channelCounter}`;
  const close = await listen<T>(name, (event) => handler(event.payload));
  return { arg: { channel: name }, close };
}
