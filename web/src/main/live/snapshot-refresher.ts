// Refreshes a server's snapshot view once after a burst of live events.

import type { EventFrame } from "../../shared/live/parse-frames";

export const SNAPSHOT_REFRESH_DELAY_MS = 1_500;

export function snapshotRefresher(refresh: () => void, delayMs = SNAPSHOT_REFRESH_DELAY_MS) {
  let timer: ReturnType<typeof setTimeout> | null = null;
  return {
    onFrame(frame: EventFrame): void {
      if (frame.event === "heartbeat" || timer !== null) return;
      timer = setTimeout(() => {
        timer = null;
        refresh();
      }, delayMs);
    },
    cancel(): void {
      if (timer !== null) clearTimeout(timer);
      timer = null;
    },
  };
}
