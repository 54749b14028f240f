// Subscribing to a native event and then asking for its current value: the reply counts only
// when no event arrived after the subscription began, since an event is always newer.

export interface CatchUpSource<T> {
  /** Subscribes; resolves once the subscription is in place with its unsubscribe. */
  listen(handler: (payload: unknown) => void): Promise<() => void>;
  /** The current value, asked for once the subscription is in place. */
  current(): Promise<unknown>;
  /** Reads a payload or reply; null drops it. */
  read(value: unknown): T | null;
  apply(value: T): void;
}

/** Starts the subscription; the returned function ends it (also while it is starting). */
export function subscribeWithCatchUp<T>(source: CatchUpSource<T>): () => void {
  let eventSeen = false;
  let stopped = false;
  let unlisten: (() => void) | null = null;
  void source
    .listen((payload) => {
      if (stopped) return;
      eventSeen = true;
      const value = source.read(payload);
      if (value !== null) source.apply(value);
    })
    .then(async (stop) => {
      if (stopped) {
        stop();
        return;
      }
      unlisten = stop;
      let reply: unknown;
      try {
        reply = await source.current();
      } catch {
        return; // the event alone brings the page up to date
      }
      if (stopped || eventSeen) return;
      const value = source.read(reply);
      if (value !== null) source.apply(value);
    })
    .catch(() => undefined);
  return () => {
    stopped = true;
    unlisten?.();
  };
}
