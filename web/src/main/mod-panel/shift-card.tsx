// The user's own shift: greeting, state chip with the clock, and the actions.

import { Coffee, Play, Square } from "lucide-react";
import { useState } from "react";
import { api } from "../../shared/api";
import type { DiscordUser, NamedType } from "../../shared/api/records";
import { useRequest } from "../../shared/cache/use-request";
import { cachedAvatarUrl } from "../../shared/format/discord-images";
import { clockText } from "../../shared/format/time";
import { Avatar } from "../../shared/ui/avatar";
import { Button } from "../../shared/ui/button";
import { Chip } from "../../shared/ui/chip";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { ChoiceList } from "../controls/choice-list";
import type { ShiftControl } from "./use-shift-control";

export function ShiftCard({ guildId, user, control }: { guildId: string; user: DiscordUser; control: ShiftControl }) {
  const types = useRequest<NamedType[]>(
    `shift-types:${guildId}:${user.id}`,
    () => api.shifts.types(guildId, user.id),
    null,
    true,
  );
  const [chosenType, setChosenType] = useState<string | null>(null);
  const { shift, busy, elapsed, run, loading } = control;
  const typeNames = (types.data ?? []).map((type) => type.name);
  const type = chosenType && typeNames.includes(chosenType) ? chosenType : (typeNames[0] ?? null);
  const name = user.displayName || null;

  return (
    <section aria-label="Your Shift" className="min-w-0 rounded-card border border-border bg-surface-raised p-4">
      <div className="flex items-center gap-3">
        <Avatar url={cachedAvatarUrl(user)} name={user.displayName || user.username} size={40} />
        <div className="min-w-0 flex-1">
          <TruncatedText
            as="p"
            text={name ? `Hey, ${name}!` : "Hey, there!"}
            className="font-heading text-lg font-medium tracking-[-0.02em] text-ink"
          />
          <div className="mt-1">
            {shift ? (
              <Chip tone={shift.onBreak ? "warn" : "good"}>
                <span
                  className={
                    shift.onBreak
                      ? "size-1.5 rounded-full bg-warn"
                      : "size-1.5 animate-pulse rounded-full bg-good motion-reduce:animate-none"
                  }
                />
                {shift.onBreak ? "On Break" : "On Duty"} <span className="tabular-nums">{clockText(elapsed)}</span>
              </Chip>
            ) : (
              <Chip tone="neutral">Off Duty</Chip>
            )}
          </div>
        </div>
      </div>
      <div className="mt-4 flex flex-wrap items-center gap-2">
        {shift ? (
          <>
            <Button
              variant="secondary"
              size="sm"
              disabled={busy !== null}
              onClick={() => void run(shift.onBreak ? "resume" : "break")}
            >
              {shift.onBreak ? <Play size={14} aria-hidden /> : <Coffee size={14} aria-hidden />}
              {shift.onBreak ? "End Break" : "Start Break"}
            </Button>
            <Button variant="destructive" size="sm" disabled={busy !== null} onClick={() => void run("end")}>
              <Square size={12} aria-hidden />
              End Shift
            </Button>
          </>
        ) : typeNames.length > 0 ? (
          <>
            {typeNames.length >= 2 && type && (
              <ChoiceList
                label="Shift type"
                size="sm"
                value={type}
                choices={typeNames.map((value) => ({ value, label: value }))}
                onChange={setChosenType}
                className="max-w-[160px]"
              />
            )}
            <Button size="sm" disabled={busy !== null || loading} onClick={() => void run("start", type ?? undefined)}>
              <Play size={14} aria-hidden />
              Start Shift
            </Button>
          </>
        ) : (
          <p className="text-xs text-ink-3">
            {types.error ??
              (types.data
                ? "You do not have access to any shift type here. Ask management for a role that opens one."
                : "Loading shift types…")}
          </p>
        )}
      </div>
    </section>
  );
}
