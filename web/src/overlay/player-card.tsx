import { ExternalLink } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { copyText, openUrl } from "../shared/bridge/platform";
import { durationText } from "../shared/format/time";
import { currentSession } from "../shared/session/session-store";
import { gameProfileUrl } from "../shared/hosts";
import { RemoteImage } from "../shared/ui/remote-image";
import { Chip } from "../shared/ui/chip";
import { TeamChip } from "../shared/ui/team-chip";
import { TruncatedText } from "../shared/ui/truncated-text";
import { cn } from "../shared/ui/cn";
import { PulseBar } from "./card-frame";
import { unverifiedIdLine } from "./overlay-texts";
import type { CaptureResultView } from "./use-capture-result";

const COPIED_MS = 1_200;

/** Why no record can come, or null while one still may. */
function noRecordText(result: CaptureResultView): string | null {
  if (result.record.loading) return null;
  if (result.record.error) return "Records didn't load";
  return currentSession() ? null : "Signed out of Jix";
}

function Chips({ result }: { result: CaptureResultView }) {
  if (!result.recordPresent) {
    // The bar pulses only while a record may still come; a failed load or a session that
    // ended says so instead of pulsing on.
    const text = noRecordText(result);
    if (text === null) return <PulseBar className="mt-1 w-40" />;
    return (
      <div className="flex flex-wrap items-center gap-1.5" data-testid="player-chips">
        <Chip tone="muted" fit="flow">
          {text}
        </Chip>
      </div>
    );
  }
  const { live, playtime } = result.record;
  const permission = live?.permission?.trim();
  return (
    <div className="flex flex-wrap items-center gap-1.5" data-testid="player-chips">
      {live ? (
        <TeamChip team={live.team} />
      ) : (
        <Chip tone="muted" fit="flow">
          Not in Game
        </Chip>
      )}
      {permission && permission !== "Normal" ? <Chip fit="flow">{permission}</Chip> : null}
      {playtime?.inServer && playtime.liveSeconds > 0 ? (
        <Chip fit="flow">{`${durationText(playtime.liveSeconds)} this session`}</Chip>
      ) : null}
    </div>
  );
}

function PlayerAvatar({ url, inGame }: { url: string | null; inGame: boolean }) {
  return (
    <span className="relative size-16 shrink-0">
      <span className="block size-16 overflow-hidden rounded-full bg-surface-raised shadow-[inset_0_0_0_1px_var(--jx-hairline)]">
        <RemoteImage url={url} size={64} className="size-full object-cover" fallback={null} />
      </span>
      {inGame ? (
        <span
          role="img"
          aria-label="In game"
          title="In game"
          className="absolute right-0.5 bottom-0.5 size-3.5 rounded-full border-[2.5px] border-surface bg-good"
        />
      ) : null}
    </span>
  );
}

/** The result of a capture: avatar, name to copy, id with the profile link, and the chips. */
export function PlayerCard({ result }: { result: CaptureResultView }) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<number | null>(null);
  useEffect(() => () => void (timer.current !== null && window.clearTimeout(timer.current)), []);

  const copy = () => {
    copyText(result.shownName).then(
      () => {
        if (timer.current !== null) window.clearTimeout(timer.current);
        setCopied(true);
        timer.current = window.setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => undefined,
    );
  };

  const idLine = copied ? "Copied" : (result.shownId ?? unverifiedIdLine(result.lookup));
  return (
    <div className="flex items-center gap-3.5 px-4 py-3.5">
      <PlayerAvatar url={result.avatarUrl} inGame={result.record.live !== null} />
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <button
          type="button"
          title="Copy username"
          onClick={copy}
          className="-mx-1 max-w-full min-w-0 self-start rounded-md px-1 text-left text-[18px] leading-6 font-semibold tracking-[-0.01em] text-ink outline-none transition-colors duration-[var(--jx-fast)] hover:bg-surface-hover focus-visible:ring-2 focus-visible:ring-focus"
        >
          <TruncatedText text={result.shownName} />
        </button>
        <div className="flex h-5 items-center gap-1.5 text-sm text-ink-3">
          <span data-testid="id-line" className={cn("tabular-nums", copied && "text-good")}>
            {idLine}
          </span>
          {result.shownId ? (
            <button
              type="button"
              aria-label="Open Roblox profile"
              title="Open Roblox profile"
              onClick={() => void openUrl(gameProfileUrl(result.shownId ?? "")).catch(() => undefined)}
              className="grid size-5 place-items-center rounded-md text-ink-4 outline-none transition-colors duration-[var(--jx-fast)] hover:bg-surface-hover hover:text-ink-2 focus-visible:ring-2 focus-visible:ring-focus"
            >
              <ExternalLink size={12} aria-hidden />
            </button>
          ) : null}
        </div>
        <Chips result={result} />
      </div>
    </div>
  );
}
