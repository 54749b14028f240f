import { useCallback, useEffect, useLayoutEffect, useReducer, useRef, useState, useSyncExternalStore } from "react";
import { flushSync } from "react-dom";
import { api } from "../shared/api";
import type { ServerRecord } from "../shared/api/records";
import { emitTo, listen } from "../shared/bridge/native-bridge";
import { currentWindow } from "../shared/bridge/platform";
import { useSubscription } from "../shared/bridge/use-subscription";
import { useRequest } from "../shared/cache/use-request";
import { commands } from "../shared/ipc/commands";
import { currentSession, subscribeSession } from "../shared/session/session-store";
import { cn } from "../shared/ui/cn";
import { subscribeWithCatchUp } from "./catch-up";
import { CreateLogPanel } from "./create-log-panel";
import { LogsPanel } from "./logs-panel";
import { MainCard } from "./main-card";
import { isField, overlayKeyAction } from "./overlay-keys";
import { ResizeReporter } from "./overlay-layout";
import { INITIAL_MODEL, overlayReducer } from "./overlay-model";
import { readOverlayState } from "./overlay-state";
import { panelsInEffect, type PanelName } from "./side-panels";
import { useCaptureResult } from "./use-capture-result";

const ignore = () => undefined;
const chosenGuild = () => currentSession()?.guildId ?? null;

function useChosenServer(): { guildId: string | null; server: ServerRecord | null } {
  const guildId = useSyncExternalStore(subscribeSession, chosenGuild);
  const servers = useRequest<ServerRecord[]>(guildId ? "overlay-servers" : null, () => api.auth.servers());
  return { guildId, server: servers.data?.find((server) => server.id === guildId) ?? null };
}

function useConcealed(): boolean {
  const [concealed, setConcealed] = useState(false);
  useEffect(
    () =>
      subscribeWithCatchUp<boolean>({
        listen: (handler) => listen("jix://conceal", (event) => handler(event.payload)),
        current: () => commands.concealed(),
        read: (value) => (typeof value === "boolean" ? value : null),
        apply: setConcealed,
      }),
    [],
  );
  return concealed;
}

/** `hold_overlay` at most once per stage: the first touch or key press of each stage. */
function useHold(stageName: string): () => void {
  const held = useRef(false);
  useEffect(() => {
    held.current = false;
  }, [stageName]);
  return useCallback(() => {
    if (held.current) return;
    held.current = true;
    void commands.holdOverlay().catch(ignore);
  }, []);
}

/** Reports the row's height and open panels to the native side, which sizes the window. */
function useResizeReports(row: React.RefObject<HTMLDivElement | null>, left: boolean, right: boolean) {
  const [reporter] = useState(
    () => new ResizeReporter((height, l, r) => void commands.resizeOverlay(height, l, r).catch(ignore)),
  );
  const flags = useRef({ left, right });
  flags.current = { left, right };
  useLayoutEffect(() => {
    const element = row.current;
    if (!element) return;
    reporter.report(element.getBoundingClientRect().height, left, right);
  }, [reporter, row, left, right]);
  useEffect(() => {
    const element = row.current;
    if (!element) return;
    const observer = new ResizeObserver(() =>
      reporter.report(element.getBoundingClientRect().height, flags.current.left, flags.current.right),
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [reporter, row]);
}

export function OverlayApp() {
  const [model, dispatch] = useReducer(overlayReducer, INITIAL_MODEL);
  const { state, generation, panels } = model;
  const { guildId, server } = useChosenServer();
  const concealed = useConcealed();
  const hold = useHold(state.stage);
  const result = useCaptureResult(state, guildId);
  const open = panelsInEffect(panels, {
    done: state.stage === "done",
    hasServer: guildId !== null,
    username: result?.username ?? null,
  });
  const row = useRef<HTMLDivElement>(null);
  useResizeReports(row, open.create, open.logs);

  useEffect(
    () =>
      subscribeWithCatchUp({
        listen: (handler) => listen("lumiro://overlay-state", (event) => handler(event.payload)),
        current: () => commands.overlayState(),
        read: readOverlayState,
        // Each stage is committed at once. The native side shows the window just before it
        // sends "capturing", so the window's first frame is the new capture's, not the last
        // player's card; and "analyzing", sent right behind it, lands in that same frame
        // instead of a second painting while the name is being read.
        apply: (next) => flushSync(() => dispatch({ kind: "stage", state: next })),
      }),
    [],
  );

  // The close-overlay key is the native side's while the overlay is up; with a side panel
  // open it closes the panels instead of the overlay, as Escape does on the page.
  useSubscription(() => listen("jix://close-panels", () => dispatch({ kind: "close-all" })), []);

  const toggle = useCallback(
    (panel: PanelName) => {
      if (!result) return;
      hold();
      dispatch({ kind: "toggle", panel, username: result.username });
      if (panel === "create") void currentWindow.setFocus().catch(ignore);
    },
    [result, hold],
  );

  const keyContext = useRef({ state, hasServer: guildId !== null, panelOpen: open.create || open.logs, toggle });
  keyContext.current = { state, hasServer: guildId !== null, panelOpen: open.create || open.logs, toggle };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const context = keyContext.current;
      hold();
      const action = overlayKeyAction({
        key: event.key,
        inField: isField(event.target),
        ctrlKey: event.ctrlKey,
        metaKey: event.metaKey,
        altKey: event.altKey,
        done: context.state.stage === "done",
        hasServer: context.hasServer,
        panelOpen: context.panelOpen,
      });
      if (action === null) return;
      event.preventDefault();
      if (action === "close-panels") dispatch({ kind: "close-all" });
      else if (action === "dismiss") void commands.dismissOverlay().catch(ignore);
      else context.toggle(action === "toggle-create" ? "create" : "logs");
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [hold]);

  const openInTavrin = () => {
    if (!result) return;
    void emitTo("main", "jix://open-player", { username: result.username, id: result.shownId })
      .catch(ignore)
      .then(() => commands.showMain())
      .catch(ignore);
  };

  const created = () => {
    if (!result) return;
    result.record.refresh();
    dispatch({ kind: "created", username: result.username });
  };

  return (
    <div
      className="pointer-events-none flex h-full w-full justify-center p-2"
      style={{ opacity: concealed ? 0 : 1, transition: "opacity 160ms ease" }}
      data-concealed={concealed ? "" : undefined}
    >
      <div
        ref={row}
        data-testid="overlay-row"
        className={cn("flex h-max items-start gap-2.5", concealed && "[&_*]:pointer-events-none!")}
        onPointerMove={hold}
        onPointerDown={hold}
      >
        {open.create && result && guildId ? (
          <CreateLogPanel
            key={result.username}
            guildId={guildId}
            serverName={server?.name ?? null}
            shownName={result.shownName}
            onBack={() => dispatch({ kind: "close", panel: "create" })}
            onCreated={created}
          />
        ) : null}
        <MainCard
          key={generation}
          state={state}
          server={server}
          hasServer={guildId !== null}
          result={result}
          panels={open}
          onToggle={toggle}
          onOpenInTavrin={openInTavrin}
          onClose={() => void commands.dismissOverlay().catch(ignore)}
        />
        {open.logs && result && guildId ? (
          <LogsPanel
            guildId={guildId}
            shownName={result.shownName}
            punishments={result.record.punishments}
            error={result.record.error}
            onBack={() => dispatch({ kind: "close", panel: "logs" })}
          />
        ) : null}
      </div>
    </div>
  );
}
