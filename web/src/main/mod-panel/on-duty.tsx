// The staff on shift right now, on duty before on break, longest first.

import { useEffect, useMemo, useState } from "react";
import type { ActiveShift, MemberRecord } from "../../shared/api/records";
import { cachedAvatarUrl } from "../../shared/format/discord-images";
import { clockText } from "../../shared/format/time";
import { Avatar } from "../../shared/ui/avatar";
import { Chip } from "../../shared/ui/chip";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { EmptyState, PanelCard, Placeholder } from "./panel-card";
import { useNow } from "./use-now";

export function sortActiveShifts(shifts: readonly ActiveShift[]): ActiveShift[] {
  return [...shifts].sort((a, b) => Number(a.onBreak) - Number(b.onBreak) || b.durationSeconds - a.durationSeconds);
}

export function onDutyLine(shifts: readonly ActiveShift[]): string {
  const onBreak = shifts.filter((shift) => shift.onBreak).length;
  const onDuty = shifts.length - onBreak;
  return `${onDuty} on duty${onBreak > 0 ? `, ${onBreak} on break` : ""}`;
}

export function OnDuty({
  shifts,
  error,
  members,
  userId,
}: {
  shifts: ActiveShift[] | null;
  error: string | null;
  members: Record<string, MemberRecord>;
  userId: string;
}) {
  const [arrivedAt, setArrivedAt] = useState(() => Date.now());
  useEffect(() => setArrivedAt(Date.now()), [shifts]);
  const now = useNow(1_000);
  const sorted = useMemo(() => (shifts ? sortActiveShifts(shifts) : null), [shifts]);
  const since = Math.max(0, Math.floor((now - arrivedAt) / 1000));
  return (
    <PanelCard
      title="On Duty"
      label="On Duty"
      aside={sorted && <span className="text-xs text-ink-3">{onDutyLine(sorted)}</span>}
    >
      {sorted === null ? (
        error ? (
          <EmptyState title="Shifts aren't available" body={error} tone="warn" />
        ) : (
          <Placeholder rows={2} />
        )
      ) : sorted.length === 0 ? (
        <EmptyState title="Nobody is on duty" />
      ) : (
        <ul className="grid grid-cols-1 gap-1">
          {sorted.map((shift) => {
            const member = members[shift.userId];
            const name = shift.userId === userId ? "You" : member?.displayName || shift.nickname || "Staff member";
            const seconds = shift.durationSeconds + (shift.onBreak ? 0 : since);
            return (
              <li key={shift.id} className="flex items-center gap-3 rounded-inner px-2 py-1.5 hover:bg-surface-hover">
                <Avatar
                  url={member ? cachedAvatarUrl(member) : null}
                  name={member?.displayName || shift.nickname}
                  size={28}
                />
                <div className="min-w-0 flex-1">
                  <TruncatedText as="p" text={name} className="text-sm font-medium text-ink" />
                  <TruncatedText as="p" text={shift.type} className="text-xs text-ink-3" />
                </div>
                <Chip tone={shift.onBreak ? "warn" : "good"}>{shift.onBreak ? "On Break" : "On Duty"}</Chip>
                <span className="w-[58px] shrink-0 text-right text-xs text-ink-2 tabular-nums">
                  {clockText(seconds)}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </PanelCard>
  );
}
