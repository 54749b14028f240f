import type { ReactNode } from "react";
import { createRoot } from "react-dom/client";
import type { LogScope } from "../log/log";
import { installErrorHooks } from "./error-hooks";
import { preloadImageCache } from "./image-cache";
import { installPageGuard } from "./page-guard";

export interface PageStart {
  scope: Extract<LogScope, "main" | "overlay" | "panel">;
  /** Settles before the first render (the session load of the pages that sign in). */
  ready?: Promise<unknown>;
  render: () => ReactNode;
}

/** The start sequence every entry script runs. */
export async function startPage({ scope, ready, render }: PageStart): Promise<void> {
  const root = document.getElementById("root");
  if (!root) throw new Error("missing #root");
  document.documentElement.classList.add("dark");
  installErrorHooks(scope);
  installPageGuard();
  void preloadImageCache();
  if (ready) await ready.catch(() => undefined);
  createRoot(root).render(render());
}
