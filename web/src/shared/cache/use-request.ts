import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { browserViewEnvironment, RequestView } from "./request-view";

export interface RequestViewResult<T> {
  data: T | null;
  error: string | null;
  loading: boolean;
  /** When the data shown arrived, or null when unknown. */
  updatedAt: number | null;
  /** The latest call failed because the service could not be reached. */
  unreachable: boolean;
  refresh: () => void;
}

/**
 * A keyed, shared view of a web-service result, refreshed on an interval while the page is
 * visible, on window focus and on visibility changes. Only the view's newest call updates it.
 */
export function useRequest<T>(
  key: string | null,
  fetch: () => Promise<T>,
  intervalMs: number | null = null,
  persisted = false,
): RequestViewResult<T> {
  const [view] = useState(() => new RequestView<T>(browserViewEnvironment));
  view.setFetch(fetch);
  const state = useSyncExternalStore(view.subscribe, view.getState);
  useEffect(() => {
    view.show(key, intervalMs, persisted);
    return () => view.stop();
  }, [view, key, intervalMs, persisted]);
  const refresh = useCallback(() => view.call(true), [view]);
  // What the view shows applies only to its current key.
  if (state.key !== key)
    return { data: null, error: null, loading: key !== null, updatedAt: null, unreachable: false, refresh };
  const { data, error, loading, updatedAt, unreachable } = state;
  return { data, error, loading, updatedAt, unreachable, refresh };
}
