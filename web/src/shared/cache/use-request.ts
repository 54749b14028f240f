import { useCallback, useEffect, useRef, useState } from "react";
import { failureText } from "../api/api-error";
import { readCache, shareRequest, writeCache } from "./request-cache";

export interface RequestView<T> {
  data: T | null;
  error: string | null;
  loading: boolean;
  refresh: () => void;
}

interface ViewState<T> {
  key: string | null;
  data: T | null;
  error: string | null;
  loading: boolean;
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
): RequestView<T> {
  const [state, setState] = useState<ViewState<T>>(() => ({
    key,
    data: key ? readCache<T>(key, persisted) : null,
    error: null,
    loading: key !== null,
  }));
  const fetchRef = useRef(fetch);
  fetchRef.current = fetch;
  const sequence = useRef(0);
  const shown = useRef<{ key: string | null; hasData: boolean }>({ key, hasData: state.data !== null });
  shown.current = { key: state.key, hasData: state.data !== null };

  const call = useCallback(
    (forced: boolean) => {
      if (key === null) return;
      sequence.current += 1;
      const mine = sequence.current;
      const showsData = shown.current.key === key && shown.current.hasData;
      if (forced || !showsData) setState((previous) => (previous.key === key ? { ...previous, loading: true } : previous));
      shareRequest(key, () => fetchRef.current(), forced).then(
        (result) => {
          writeCache(key, result, persisted);
          if (mine === sequence.current) setState({ key, data: result, error: null, loading: false });
        },
        (error: unknown) => {
          if (mine !== sequence.current) return;
          setState((previous) => ({
            key,
            data: previous.key === key ? previous.data : null,
            error: failureText(error),
            loading: false,
          }));
        },
      );
    },
    [key, persisted],
  );

  useEffect(() => {
    sequence.current += 1; // calls for an earlier key no longer count
    if (key === null) {
      setState({ key: null, data: null, error: null, loading: false });
      return;
    }
    setState({ key, data: readCache<T>(key, persisted), error: null, loading: true });
    shown.current = { key, hasData: readCache<T>(key, persisted) !== null };
    call(false);
    const soft = () => {
      if (document.visibilityState === "visible") call(false);
    };
    window.addEventListener("focus", soft);
    document.addEventListener("visibilitychange", soft);
    const timer = intervalMs ? window.setInterval(soft, intervalMs) : undefined;
    return () => {
      window.removeEventListener("focus", soft);
      document.removeEventListener("visibilitychange", soft);
      if (timer !== undefined) window.clearInterval(timer);
    };
  }, [key, intervalMs, persisted, call]);

  const refresh = useCallback(() => call(true), [call]);

  if (state.key !== key) return { data: null, error: null, loading: key !== null, refresh };
  return { data: state.data, error: state.error, loading: state.loading, refresh };
}
