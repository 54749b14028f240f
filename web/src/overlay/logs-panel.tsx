import { ScrollText } from "lucide-react";
import type { MemberRecord, PunishmentRecord } from "../shared/api/records";
import { cachedAvatarUrl } from "../shared/format/discord-images";
import { useMembers } from "../shared/game/use-game-data";
import { Avatar } from "../shared/ui/avatar";
import { PunishmentChip } from "../shared/ui/punishment-chip";
import { TruncatedText } from "../shared/ui/truncated-text";
import { CardFrame, CardHeader, PulseBar } from "./card-frame";
import { BackButton } from "./create-log-panel";
import { LOGS_LIST_MAX_HEIGHT, SIDE_PANEL_WIDTH } from "./overlay-layout";
import { entryCountText } from "./overlay-texts";

const issuedDate = (unixSeconds: number) =>
  new Date(unixSeconds * 1000).toLocaleDateString(undefined, { month: "numeric", day: "numeric", year: "numeric" });

function moderatorName(log: PunishmentRecord, members: Record<string, MemberRecord>): string {
  const member = log.moderatorId ? members[log.moderatorId] : undefined;
  if (member?.displayName) return member.displayName;
  return log.moderatorId ? "Staff member" : "Unknown moderator";
}

function LogEntry({ log, members }: { log: PunishmentRecord; members: Record<string, MemberRecord> }) {
  const member = log.moderatorId ? members[log.moderatorId] : undefined;
  const avatar = member ? cachedAvatarUrl({ id: member.id, avatar: member.avatar }, 32) : null;
  const moderator = moderatorName(log, members);
  const reason = typeof log.reason === "string" && log.reason.trim() ? log.reason : "No reason given";
  return (
    <article className="flex flex-col gap-1.5 rounded-inner border border-hairline bg-surface-raised px-3 py-2.5">
      <div className="flex items-center gap-2">
        <PunishmentChip type={log.type} />
        <span className="text-xs text-ink-4 tabular-nums">{issuedDate(log.issuedAt)}</span>
      </div>
      <p className="text-sm leading-5 break-words text-ink-2 select-text [-webkit-user-select:text]">{reason}</p>
      <div className="flex items-center gap-1.5 text-xs text-ink-3">
        <Avatar url={avatar} name={moderator} size={16} />
        <TruncatedText text={moderator} />
      </div>
    </article>
  );
}

export interface LogsPanelProps {
  guildId: string;
  shownName: string;
  punishments: PunishmentRecord[] | null;
  /** Why the punishments could not be loaded, or null. */
  error: string | null;
  onBack: () => void;
}

/** The captured player's punishment logs in the chosen server. */
export function LogsPanel({ guildId, shownName, punishments, error, onBack }: LogsPanelProps) {
  const members = useMembers(
    guildId,
    (punishments ?? []).map((log) => log.moderatorId),
  );
  return (
    <CardFrame aria-label="Logs" style={{ width: SIDE_PANEL_WIDTH }}>
      <CardHeader>
        <ScrollText aria-hidden size={14} className="shrink-0 text-ink-3" />
        <TruncatedText as="h2" text={`Logs for ${shownName}`} className="text-[13px] font-semibold text-ink" />
        {punishments ? (
          <span className="inline-flex h-5 shrink-0 items-center rounded-control bg-control-hover px-2 text-xs font-medium text-ink-3 tabular-nums">
            {entryCountText(punishments.length)}
          </span>
        ) : null}
        <BackButton keyName="L" onClick={onBack} />
      </CardHeader>
      <div className="overflow-y-auto p-3" style={{ maxHeight: LOGS_LIST_MAX_HEIGHT }}>
        {punishments === null && error ? (
          <p role="alert" className="px-1 py-3 text-sm break-words text-bad">
            {error}
          </p>
        ) : punishments === null ? (
          <div className="flex flex-col gap-2" aria-label="Loading logs">
            <PulseBar className="h-14 rounded-inner" />
            <PulseBar className="h-14 rounded-inner" />
          </div>
        ) : punishments.length === 0 ? (
          <p className="px-1 py-3 text-sm text-ink-3">No logs for this player yet.</p>
        ) : (
          <div className="flex flex-col gap-2">
            {punishments.map((log, index) => (
              <LogEntry key={log.id ?? index} log={log} members={members} />
            ))}
          </div>
        )}
      </div>
    </CardFrame>
  );
}
