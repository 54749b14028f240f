import { useState } from "react";
import { useFocusInterval } from "../duties/window-focus";

/** The current time, refreshed on a focus-aware interval. */
export function useNow(periodMs: number): number {
  const [now, setNow] = useState(() => Date.now());
  useFocusInterval(() => setNow(Date.now()), periodMs);
  return now;
}
