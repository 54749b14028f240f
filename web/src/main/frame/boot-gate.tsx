// The splash in front of the screens: the update check at start, an update installing,
// the wait for the live feed, and the moment after a server switch.

import { motion, AnimatePresence, useReducedMotion } from "motion/react";
import { useEffect, useState, useSyncExternalStore, type ReactNode } from "react";
import { openUrl } from "../../shared/bridge/platform";
import { MAKER_DOWNLOAD_URL, MAKER_SITE_NAME } from "../../shared/hosts";
import { commands } from "../../shared/ipc/commands";
import { currentSession } from "../../shared/session/session-store";
import { curves, durations } from "../../shared/motion/tokens";
import { Button } from "../../shared/ui/button";
import { Logo } from "../../shared/ui/logo";
import { useAccount } from "../account/account-provider";
import { serverLabel } from "../account/servers";
import { useLiveFeedStatus } from "../live/live-feed-provider";
import { BootGate as Gate, splashText, type GateState } from "./boot-gate-machine";
import { TitleBar } from "./title-bar";

const browserTimers = {
  now: () => Date.now(),
  setTimeout: (run: () => void, ms: number) => window.setTimeout(run, ms),
  clearTimeout: (timer: unknown) => window.clearTimeout(timer as number),
};

function ProgressBar({ state }: { state: GateState }) {
  if (state.kind === "failed") return <div className="h-1" />;
  const percent = state.kind === "installing" ? 100 : state.percent;
  return (
    <div className="relative h-1 w-48 overflow-hidden rounded-control bg-control-hover">
      {percent === null ? (
        <div className="absolute inset-y-0 left-0 w-1/3 rounded-control bg-ink-2 motion-safe:animate-[jx-slide_1.2s_var(--jx-ease)_infinite]" />
      ) : (
        <div
          className="h-full rounded-control bg-ink transition-[width] duration-[var(--jx-medium)]"
          style={{ width: `${percent}%` }}
        />
      )}
    </div>
  );
}

function Splash({
  state,
  label,
  onRetry,
  returning,
}: {
  state: GateState;
  label: string | null;
  onRetry: () => void;
  returning: boolean;
}) {
  const reduced = useReducedMotion() === true;
  const text = splashText(state, label);
  const failed = state.kind === "failed";
  return (
    <motion.div
      className="fixed inset-0 z-[var(--jx-z-dialog)] flex flex-col bg-background"
      initial={returning ? { opacity: 0 } : false}
      animate={{ opacity: 1, transition: { duration: reduced ? 0 : durations.fast } }}
      exit={{ opacity: 0, transition: { duration: reduced ? 0 : 0.28, ease: curves.exit } }}
    >
      <TitleBar bare />
      <div
        role="status"
        aria-live="polite"
        aria-label={text}
        className="flex flex-1 flex-col items-center justify-center gap-5 pb-16"
      >
        <motion.div
          initial={{ opacity: 0 }}
          animate={reduced ? { opacity: 1 } : { opacity: 1, scale: [1, 1.04, 1] }}
          transition={
            reduced
              ? { duration: 0 }
              : { opacity: { duration: 0.4 }, scale: { duration: 2.4, repeat: Infinity, ease: "easeInOut" } }
          }
        >
          <Logo size={80} className="drop-shadow-[0_12px_32px_#ffffff14]" />
        </motion.div>
        <span className="font-heading text-2xl tracking-[-0.03em] text-ink">Tavrin</span>
        <ProgressBar state={state} />
        <p className="max-w-[420px] px-6 text-center text-sm text-ink-3">{text}</p>
        {failed && (
          <div className="flex gap-2">
            <Button
              variant={state.rejected ? "default" : "secondary"}
              size="sm"
              onClick={() => void openUrl(MAKER_DOWNLOAD_URL).catch(() => undefined)}
            >
              Download from {MAKER_SITE_NAME}
            </Button>
            {!state.rejected && (
              <Button size="sm" onClick={onRetry}>
                Try again
              </Button>
            )}
          </div>
        )}
      </div>
    </motion.div>
  );
}

export function BootGate({ children }: { children: ReactNode }) {
  const [gate] = useState(
    () =>
      new Gate(
        {
          checkUpdate: () => commands.checkUpdate(),
          installUpdate: (onProgress) => commands.installUpdate(onProgress),
        },
        browserTimers,
      ),
  );
  const state = useSyncExternalStore(
    (listener) => gate.subscribe(listener),
    () => gate.snapshot(),
  );
  const { status, server, servers } = useAccount();
  const feed = useLiveFeedStatus();
  // Until the servers list is known, the stored choice stands for the chosen server, so a
  // start with a chosen server waits for its live feed instead of counting as a switch.
  const storedChoice = servers === null ? (currentSession()?.guildId ?? null) : null;
  const serverId = status === "signedIn" ? (server?.id ?? storedChoice) : null;
  const label = serverId && server ? serverLabel(server) : null;

  useEffect(() => {
    gate.start();
    return () => gate.stop();
  }, [gate]);

  useEffect(() => {
    gate.setFeed({ serverId, serverLabel: label, expected: serverId !== null, connected: feed.connected });
  }, [gate, serverId, label, feed.connected]);

  const hidden = state.kind === "failed" || !state.ready;
  return (
    <>
      <div className="h-full" aria-hidden={state.splash || undefined} inert={hidden || state.splash ? true : undefined}>
        {state.kind !== "failed" && children}
      </div>
      <AnimatePresence>
        {state.splash && (
          <Splash key="splash" state={state} label={label} onRetry={() => gate.retry()} returning={state.ready} />
        )}
      </AnimatePresence>
    </>
  );
}
