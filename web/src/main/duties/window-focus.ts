// Whether the main window has the focus, from the framework's focus changes and the
// document's own focus and blur events.

import { useEffect, useRef, useSyncExternalStore } from "react";
import { currentWindow } from "../../shared/bridge/platform";
import { FocusInterval } from "./focus-interval";

type Listener = () => void;

const listeners = new Set<Listener>();
let focused = typeof document !== "undefined" ? document.hasFocus() : true;
let installed = false;

function set(value: boolean): void {
  if (value === focused) return;
  focused = value;
  for (const listener of [...listeners]) listener();
}

function documentShownWithFocus(): boolean {
  return document.visibilityState !== "hidden" && document.hasFocus();
}

function install(): void {
  if (installed || typeof window === "undefined") return;
  installed = true;
  window.addEventListener("focus", () => set(true));
  window.addEventListener("blur", () => set(false));
  // A window that starts without the focus may get it without a focus event reaching the
  // page; a press inside it or a visibility change settles the question. A hidden window
  // never has it, whatever the document says at that moment: its blur may come after the
  // visibility change, or never under a window manager that keeps it the active window.
  window.addEventListener("pointerdown", () => set(true), true);
  document.addEventListener("visibilitychange", () => set(documentShownWithFocus()));
  currentWindow.onFocusChanged((value) => set(value)).catch(() => undefined);
  // Nothing listened before the first subscriber: the window may have gone to the tray
  // since this module was loaded.
  set(documentShownWithFocus());
}

export function windowFocused(): boolean {
  return focused;
}

export function subscribeWindowFocus(listener: Listener): () => void {
  listeners.add(listener);
  install();
  return () => listeners.delete(listener);
}

export function useWindowFocus(): boolean {
  return useSyncExternalStore(subscribeWindowFocus, windowFocused);
}

/** The page's document has the focus right now (desktop notifications go out only without it). */
export function documentFocused(): boolean {
  return typeof document !== "undefined" && document.hasFocus() && focused;
}

/** Runs the latest `run` on a focus-aware interval while `active` holds. */
export function useFocusInterval(run: () => void, periodMs: number, active = true): void {
  const latest = useRef(run);
  latest.current = run;
  useEffect(() => {
    if (!active) return;
    const interval = new FocusInterval(() => latest.current(), periodMs, {
      setInterval: (tick, ms) => window.setInterval(tick, ms),
      clearInterval: (timer) => window.clearInterval(timer as number),
    });
    interval.start(windowFocused());
    const unsubscribe = subscribeWindowFocus(() => interval.focusChanged(windowFocused()));
    return () => {
      interval.stop();
      unsubscribe();
    };
  }, [periodMs, active]);
}
