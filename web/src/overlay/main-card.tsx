import { AppWindow, ListChecks, SquarePen, TriangleAlert, X } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";
import { currentWindow } from "../shared/bridge/platform";
import type { ServerRecord } from "../shared/api/records";
import { cachedServerIconUrl } from "../shared/format/discord-images";
import { Avatar } from "../shared/ui/avatar";
import { cn } from "../shared/ui/cn";
import { TruncatedText } from "../shared/ui/truncated-text";
import { CardFrame, CardHeader, PulseBar } from "./card-frame";
import { KeyCap } from "./key-cap";
import { CARD_WIDTH, WAITING_BODY_HEIGHT } from "./overlay-layout";
import { NO_DRAG_SELECTOR } from "./overlay-keys";
import type { OverlayState } from "./overlay-state";
import { PlayerCard } from "./player-card";
import type { CaptureResultView } from "./use-capture-result";

export const RETRY_HINT = "Move your cursor closer to the name and press the key again.";

function startDrag(event: MouseEvent<HTMLElement>) {
  if (event.buttons !== 1) return;
  if (event.target instanceof Element && event.target.closest(NO_DRAG_SELECTOR)) return;
  void currentWindow.startDragging().catch(() => undefined);
}

function HeaderToggle({
  label,
  keyName,
  pressed,
  icon,
  onToggle,
}: {
  label: string;
  keyName: string;
  pressed: boolean;
  icon: ReactNode;
  onToggle: () => void;
}) {
  return (
    <button
      type="button"
      aria-pressed={pressed}
      onClick={onToggle}
      className={cn(
        "inline-flex h-7 items-center gap-1.5 rounded-control pr-1 pl-2.5 text-[12.5px] font-medium outline-none transition-colors duration-[var(--jx-fast)] focus-visible:ring-2 focus-visible:ring-focus [&>svg]:size-3.5",
        pressed ? "bg-accent-soft text-ink" : "text-ink-2 hover:bg-surface-hover hover:text-ink",
      )}
    >
      {icon}
      {label}
      <KeyCap>{keyName}</KeyCap>
    </button>
  );
}

export interface MainCardProps {
  state: OverlayState;
  server: ServerRecord | null;
  hasServer: boolean;
  result: CaptureResultView | null;
  panels: { create: boolean; logs: boolean };
  onToggle: (panel: "create" | "logs") => void;
  onOpenInTavrin: () => void;
  onClose: () => void;
}

function StageBody({ state, result }: { state: OverlayState; result: CaptureResultView | null }) {
  if (state.stage === "done" && result) return <PlayerCard key={result.username} result={result} />;
  if (state.stage === "error")
    return (
      <div className="flex items-start gap-2.5 px-4 py-4 text-md leading-5 text-ink-2">
        <TriangleAlert aria-hidden size={16} className="mt-0.5 shrink-0 text-warn" />
        <p>{`${state.message} ${RETRY_HINT}`}</p>
      </div>
    );
  // One row, so that the waiting card is exactly as tall as the window the native side
  // opens before the page reports its size: nothing is clipped or resized while a name is read.
  return (
    <div className="flex items-center gap-3 px-4" role="status" style={{ height: WAITING_BODY_HEIGHT }}>
      <span className="shrink-0 text-sm text-ink-3">{state.stage === "analyzing" ? "Analyzing…" : "Capturing…"}</span>
      <PulseBar className="flex-1" />
    </div>
  );
}

/** The card every capture shows: header with the actions, then the stage. */
export function MainCard({
  state,
  server,
  hasServer,
  result,
  panels,
  onToggle,
  onOpenInTavrin,
  onClose,
}: MainCardProps) {
  const done = state.stage === "done";
  const icon = server ? cachedServerIconUrl(server, 64) : null;
  return (
    <CardFrame
      aria-label="Capture"
      className="cursor-move"
      style={{ width: CARD_WIDTH }}
      onMouseDownCapture={startDrag}
    >
      <CardHeader>
        <div className="flex min-w-0 flex-1 items-center gap-2">
          {server ? <Avatar url={icon} name={server.name} size={20} shape="rounded" className="rounded-[6px]" /> : null}
          {server && !done ? (
            <TruncatedText text={server.name} className="text-[12.5px] font-medium text-ink-2" />
          ) : null}
        </div>
        <div data-no-drag className="flex shrink-0 cursor-default items-center gap-1">
          {done && hasServer ? (
            <>
              <HeaderToggle
                label="Create Log"
                keyName="P"
                pressed={panels.create}
                icon={<SquarePen aria-hidden />}
                onToggle={() => onToggle("create")}
              />
              <HeaderToggle
                label="Logs"
                keyName="L"
                pressed={panels.logs}
                icon={<ListChecks aria-hidden />}
                onToggle={() => onToggle("logs")}
              />
              <button
                type="button"
                aria-label="Open in Tavrin"
                title="Open in Tavrin"
                onClick={onOpenInTavrin}
                className="grid size-7 place-items-center rounded-control text-ink-3 outline-none transition-colors duration-[var(--jx-fast)] hover:bg-surface-hover hover:text-ink focus-visible:ring-2 focus-visible:ring-focus"
              >
                <AppWindow size={14} aria-hidden />
              </button>
            </>
          ) : null}
          <button
            type="button"
            aria-label="Close"
            onClick={onClose}
            className="inline-flex h-7 items-center gap-1.5 rounded-control pr-1 pl-2 text-ink-3 outline-none transition-colors duration-[var(--jx-fast)] hover:bg-surface-hover hover:text-ink focus-visible:ring-2 focus-visible:ring-focus"
          >
            <X size={14} aria-hidden />
            <KeyCap>Esc</KeyCap>
          </button>
        </div>
      </CardHeader>
      <StageBody state={state} result={result} />
    </CardFrame>
  );
}
