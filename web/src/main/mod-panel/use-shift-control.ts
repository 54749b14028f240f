// The user's own shift on one server: its view, the ticking clock and the four actions.

import { useCallback, useEffect, useRef, useState } from "react";
import { api, isApiError } from "../../shared/api";
import type { ShiftRecord } from "../../shared/api/records";
import { useRequest } from "../../shared/cache/use-request";
import { shiftElapsed } from "../../shared/format/time";
import { logNotice } from "../../shared/log/log";
import { useToast } from "../toasts/toast-host";
import type { ShiftAction } from "../duties/auto-shift";

export const SHIFT_CHANGED_EVENT = "jix:shift-changed";
export const SHIFT_LIST_PERIOD_MS = 5_000;

const ACTIONS: Record<ShiftAction, { success: string; failure: string }> = {
  start: { success: "You're on duty", failure: "Couldn't start your shift" },
  break: { success: "Enjoy your break", failure: "Couldn't start your break" },
  resume: { success: "Back on duty", failure: "Couldn't end your break" },
  end: { success: "Shift ended", failure: "Couldn't end your shift" },
};

export function shiftKey(guildId: string | null, userId: string | null): string | null {
  return guildId && userId ? `shifts:${guildId}:${userId}` : null;
}

export interface ShiftControl {
  shift: ShiftRecord | null;
  history: ShiftRecord[] | null;
  loading: boolean;
  busy: ShiftAction | null;
  elapsed: number;
  run(action: ShiftAction, type?: string): Promise<void>;
  refresh(): void;
}

export function useShiftControl(guildId: string | null, userId: string | null): ShiftControl {
  const showToast = useToast();
  const key = shiftKey(guildId, userId);
  const view = useRequest(key, () => api.shifts.forUser(guildId ?? "", userId ?? "", 40), SHIFT_LIST_PERIOD_MS);
  const history = view.data?.items ?? null;
  const shift = history?.find((item) => item.active) ?? null;
  const [busy, setBusy] = useState<ShiftAction | null>(null);
  const busyRef = useRef(false);
  const [now, setNow] = useState(() => Date.now());
  const { refresh } = view;

  useEffect(() => {
    const onChanged = () => refresh();
    window.addEventListener(SHIFT_CHANGED_EVENT, onChanged);
    return () => window.removeEventListener(SHIFT_CHANGED_EVENT, onChanged);
  }, [refresh]);

  const ticking = shift !== null && !shift.onBreak;
  useEffect(() => {
    setNow(Date.now());
    if (!ticking) return;
    const timer = window.setInterval(() => setNow(Date.now()), 1_000);
    return () => window.clearInterval(timer);
  }, [ticking]);

  const run = useCallback(
    async (action: ShiftAction, type?: string) => {
      if (!guildId || !userId || busyRef.current) return;
      busyRef.current = true;
      setBusy(action);
      try {
        if (action === "start") await api.shifts.start(guildId, userId, type);
        else if (action === "break") await api.shifts.startBreak(guildId, userId);
        else if (action === "resume") await api.shifts.endBreak(guildId, userId);
        else await api.shifts.end(guildId, userId);
        showToast({ kind: "done", title: ACTIONS[action].success });
        window.dispatchEvent(new Event(SHIFT_CHANGED_EVENT));
      } catch (error) {
        logNotice(ACTIONS[action].failure, error);
        const detail = isApiError(error) && error.message ? error.message : undefined;
        showToast({ kind: "error", title: ACTIONS[action].failure, ...(detail ? { body: detail } : {}) });
      } finally {
        busyRef.current = false;
        setBusy(null);
      }
    },
    [guildId, userId, showToast],
  );

  return {
    shift,
    history,
    loading: view.loading && history === null,
    busy,
    elapsed: shiftElapsed(shift, now),
    run,
    refresh,
  };
}
