import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { api } from "../../shared/api";
import type { EventFrame } from "../../shared/live/parse-frames";
import { useAccount } from "../account/account-provider";
import { LiveFeed } from "./live-feed";

type Subscriber = (frame: EventFrame) => void;

interface LiveFeedContextValue {
  subscribe(subscriber: Subscriber): () => void;
  expected: boolean;
  connected: boolean;
}

const LiveFeedContext = createContext<LiveFeedContextValue | null>(null);

/** Runs the stream of the chosen server while signed in and hands its frames to subscribers. */
export function LiveFeedProvider({ children }: { children: ReactNode }) {
  const { status, server } = useAccount();
  const guildId = status === "signedIn" ? (server?.id ?? null) : null;
  const subscribers = useRef(new Set<Subscriber>());
  const [connectedGuild, setConnectedGuild] = useState<string | null>(null);

  useEffect(() => {
    if (!guildId) return;
    const feed = new LiveFeed(guildId, {
      open: (id, onFrame, onEnd) => api.erlc.stream(id, onFrame, onEnd),
      resume: (id) => api.erlc.resume(id),
      deliver: (frame) => {
        for (const subscriber of [...subscribers.current]) subscriber(frame);
      },
      connected: (id) => setConnectedGuild(id),
      setTimer: (run, ms) => window.setTimeout(run, ms),
      clearTimer: (timer) => window.clearTimeout(timer as number),
    });
    feed.start();
    const stop = () => feed.stop();
    window.addEventListener("pagehide", stop);
    return () => {
      window.removeEventListener("pagehide", stop);
      feed.stop();
    };
  }, [guildId]);

  const value = useMemo<LiveFeedContextValue>(
    () => ({
      subscribe: (subscriber) => {
        subscribers.current.add(subscriber);
        return () => subscribers.current.delete(subscriber);
      },
      expected: guildId !== null,
      connected: guildId !== null && connectedGuild === guildId,
    }),
    [guildId, connectedGuild],
  );
  return <LiveFeedContext.Provider value={value}>{children}</LiveFeedContext.Provider>;
}

function useLiveFeedContext(): LiveFeedContextValue {
  const value = useContext(LiveFeedContext);
  if (!value) throw new Error("useLiveEvents must be used inside LiveFeedProvider");
  return value;
}

/** Calls the latest handler for every frame while the calling screen is mounted. */
export function useLiveEvents(handler: Subscriber): void {
  const { subscribe } = useLiveFeedContext();
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => subscribe((frame) => latest.current(frame)), [subscribe]);
}

export function useLiveFeedStatus(): { expected: boolean; connected: boolean } {
  const { expected, connected } = useLiveFeedContext();
  return { expected, connected };
}
