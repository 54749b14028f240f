// Keeps a native event subscription while the component is mounted and its inputs stay the
// same. Subscribing is asynchronous: a subscription that arrives after the component went (or
// after its inputs changed) is ended at once instead of being kept.

import { useEffect, type DependencyList } from "react";
import type { Unlisten } from "./native-bridge";

/** Calls `subscribe` when mounted and whenever `deps` change; ends each subscription on cleanup. */
export function useSubscription(subscribe: () => Promise<Unlisten>, deps: DependencyList): void {
  useEffect(() => {
    let gone = false;
    let stop: Unlisten | null = null;
    subscribe().then(
      (unlisten) => (gone ? unlisten() : (stop = unlisten)),
      () => undefined,
    );
    return () => {
      gone = true;
      stop?.();
    };
    // The caller's deps stand for everything `subscribe` reads.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}
