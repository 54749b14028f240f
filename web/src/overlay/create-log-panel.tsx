import { Ban, FilePen, Gavel, NotebookPen, Siren, TriangleAlert, UserX } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { api } from "../shared/api";
import type { NamedType } from "../shared/api/records";
import { useRequest } from "../shared/cache/use-request";
import { failedOutcome, loggedOutcome, reportOutcome } from "../shared/ipc/overlay-outcome";
import { describeError } from "../shared/log/describe-error";
import { logError, logLine, logNotice } from "../shared/log/log";
import { Spinner } from "../shared/ui/spinner";
import { cn } from "../shared/ui/cn";
import { TruncatedText } from "../shared/ui/truncated-text";
import { CardFrame, CardHeader } from "./card-frame";
import { KeyCap } from "./key-cap";
import { SIDE_PANEL_WIDTH } from "./overlay-layout";
import { digitChoice, isField } from "./overlay-keys";
import { formErrorText, typeIconOf, type TypeIcon } from "./overlay-texts";

const OFFERED_TYPES = 9;
export const REASON_LIMIT = 400;

const TYPE_ICONS: Record<TypeIcon, ReactNode> = {
  bolo: <Siren aria-hidden />,
  ban: <Ban aria-hidden />,
  kick: <UserX aria-hidden />,
  warn: <TriangleAlert aria-hidden />,
  note: <NotebookPen aria-hidden />,
  other: <Gavel aria-hidden />,
};

export function BackButton({ keyName, onClick }: { keyName: string; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="ml-auto inline-flex h-7 shrink-0 items-center gap-1.5 rounded-control pr-1 pl-2.5 text-[12.5px] font-medium text-ink-3 outline-none transition-colors duration-[var(--jx-fast)] hover:bg-surface-hover hover:text-ink focus-visible:ring-2 focus-visible:ring-focus"
    >
      Back
      <KeyCap>{keyName}</KeyCap>
    </button>
  );
}

function promptText(types: NamedType[] | null, error: string | null, offered: number): string {
  if (error) return error;
  if (types === null) return "Loading types…";
  return offered > 0 ? `Press 1-${offered} to select type` : "You can't log punishments in this server.";
}

export interface CreateLogPanelProps {
  guildId: string;
  /** Named in the main window's record of what was logged. */
  serverName: string | null;
  shownName: string;
  onBack: () => void;
  onCreated: () => void;
}

/** Logs a punishment for the captured player: pick a type, give a reason, create. */
export function CreateLogPanel({ guildId, serverName, shownName, onBack, onCreated }: CreateLogPanelProps) {
  const types = useRequest<NamedType[]>(
    `punishment-types:${guildId}`,
    () => api.punishments.types(guildId),
    null,
    true,
  );
  const offered = (types.data ?? []).slice(0, OFFERED_TYPES);
  const [chosen, setChosen] = useState<NamedType | null>(null);
  const [reason, setReason] = useState("");
  const [submitting, setSubmitting] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const inFlight = useRef(false);

  useEffect(() => {
    if (chosen) return;
    const onKey = (event: KeyboardEvent) => {
      const index = digitChoice(
        {
          key: event.key,
          inField: isField(event.target),
          ctrlKey: event.ctrlKey,
          metaKey: event.metaKey,
          altKey: event.altKey,
        },
        offered.length,
      );
      const type = index === null ? undefined : offered[index];
      if (!type) return;
      event.preventDefault();
      setChosen(type);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [chosen, offered]);

  const submit = async () => {
    const text = reason.trim();
    if (!text || !chosen || inFlight.current) return;
    inFlight.current = true;
    setSubmitting(true);
    setFailure(null);
    try {
      await api.punishments.create(guildId, { username: shownName, type: chosen.name, reason: text });
      logLine("info", "overlay", `Logged a ${chosen.name} from the capture overlay`);
      reportOutcome(loggedOutcome(chosen.name, shownName, text, serverName));
      onCreated();
    } catch (error) {
      logError("overlay", error, "Logging a punishment failed");
      logNotice(`Couldn't log a ${chosen.name} for ${shownName}`, error);
      const shown = formErrorText(describeError(error));
      reportOutcome(failedOutcome(chosen.name, shownName, shown, serverName));
      setFailure(shown);
    } finally {
      inFlight.current = false;
      setSubmitting(false);
    }
  };

  return (
    <CardFrame aria-label="Create Log" style={{ width: SIDE_PANEL_WIDTH }}>
      <CardHeader>
        <FilePen aria-hidden size={14} className="shrink-0 text-ink-3" />
        <TruncatedText as="h2" text={`Create Log for ${shownName}`} className="text-[13px] font-semibold text-ink" />
        <BackButton keyName="P" onClick={onBack} />
      </CardHeader>
      {chosen ? (
        <div className="flex flex-col gap-2.5 p-3.5">
          <div className="flex items-center gap-2 text-sm">
            <TruncatedText text={chosen.name} className="font-medium text-ink" />
            <button
              type="button"
              onClick={() => setChosen(null)}
              className="shrink-0 text-ink-3 underline-offset-2 outline-none hover:text-ink hover:underline focus-visible:underline"
            >
              Change
            </button>
          </div>
          <input
            autoFocus
            autoComplete="off"
            value={reason}
            maxLength={REASON_LIMIT}
            placeholder="Enter reason…"
            aria-label="Reason"
            onChange={(event) => setReason(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                void submit();
              }
            }}
            className="h-9 w-full rounded-field border border-border bg-control px-3 text-md text-ink outline-none transition-colors duration-[var(--jx-fast)] placeholder:text-ink-4 focus:border-border-strong focus:bg-field-focus"
          />
          {failure ? (
            <p role="alert" className="text-sm text-bad [overflow-wrap:anywhere]">
              {failure}
            </p>
          ) : null}
          <div className="flex items-center justify-between gap-2">
            <span className="inline-flex items-center gap-1 text-xs text-ink-4">
              Press
              <KeyCap>Enter</KeyCap>
              to submit
            </span>
            <button
              type="button"
              disabled={reason.trim() === "" || submitting}
              onClick={() => void submit()}
              className="inline-flex h-8 items-center gap-2 rounded-control bg-primary px-4 text-sm font-medium text-primary-foreground outline-none transition-colors duration-[var(--jx-fast)] hover:bg-accent-hover focus-visible:ring-2 focus-visible:ring-focus disabled:pointer-events-none disabled:opacity-50"
            >
              {submitting ? <Spinner size={14} className="text-accent-ink" /> : null}
              Create
            </button>
          </div>
        </div>
      ) : (
        <div className="flex flex-col gap-2.5 p-3.5">
          <p className={cn("text-sm [overflow-wrap:anywhere]", types.error ? "text-bad" : "text-ink-3")}>
            {promptText(types.data, types.error, offered.length)}
          </p>
          {offered.length > 0 ? (
            <div className="grid grid-cols-2 gap-1.5">
              {offered.map((type, index) => (
                <button
                  key={`${index}:${type.name}`}
                  type="button"
                  onClick={() => setChosen(type)}
                  className="flex h-9 min-w-0 items-center gap-2 rounded-inner border border-border bg-control px-2.5 text-left text-[12.5px] font-medium text-ink-2 outline-none transition-colors duration-[var(--jx-fast)] hover:bg-control-hover hover:text-ink focus-visible:ring-2 focus-visible:ring-focus [&>svg]:size-3.5 [&>svg]:shrink-0 [&>svg]:text-ink-3"
                >
                  {TYPE_ICONS[typeIconOf(type.name)]}
                  <TruncatedText text={type.name} className="flex-1" />
                  <KeyCap>{String(index + 1)}</KeyCap>
                </button>
              ))}
            </div>
          ) : null}
        </div>
      )}
    </CardFrame>
  );
}
