// Runs one action of the Mod Panel and reports it: a toast on success, a notice and an
// error toast on failure.

import { isApiError, type ApiError } from "../../shared/api";
import { logNotice } from "../../shared/log/log";
import type { ToastRequest } from "../toasts/toast-store";

export async function runPanelAction<T>(
  guildId: string | null,
  successTitle: string | null,
  action: () => Promise<T>,
  showToast: (request: ToastRequest) => void,
  handles?: (error: ApiError) => boolean,
): Promise<T | null> {
  if (!guildId) return null;
  try {
    const result = await action();
    if (successTitle) showToast({ kind: "done", title: successTitle });
    return result;
  } catch (error) {
    if (isApiError(error) && handles?.(error)) return null;
    logNotice("Something in the Mod Panel didn't go through", error);
    const detail = isApiError(error) && error.message ? error.message : undefined;
    showToast({ kind: "error", title: "That didn't go through", ...(detail ? { body: detail } : {}) });
    return null;
  }
}

/** A command's error text without a leading upper-case code and ": ". */
export function withoutCode(text: string): string {
  return text.replace(/^[A-Z][A-Z0-9_]*: /, "");
}
