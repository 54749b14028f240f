import { logError, type LogScope } from "../log/log";

let installed = false;

/** Logs uncaught errors and unhandled rejections of the page; the user sees neither. */
export function installErrorHooks(scope: LogScope): void {
  if (installed) return;
  installed = true;
  window.addEventListener("error", (event) => {
    logError(scope, event.error ?? event.message, "Uncaught error");
  });
  window.addEventListener("unhandledrejection", (event) => {
    logError(scope, event.reason, "Unhandled rejection");
  });
}
