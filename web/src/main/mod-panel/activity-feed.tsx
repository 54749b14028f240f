// What is happening in the game: joins, kills, commands and calls, newest first.

import { Server } from "lucide-react";
import { useMemo, useState } from "react";
import type { GameSnapshot, PlayerRef } from "../../shared/api/records";
import { relativeTime } from "../../shared/format/time";
import { HeadshotTile } from "../../shared/ui/headshot-tile";
import { cn } from "../../shared/ui/cn";
import { SearchField } from "../controls/search-field";
import { Segmented } from "../controls/segmented";
import { activityEntries, actorName, filterActivity, type ActivityFilter } from "./live-activity";
import { EmptyState, PanelCard, Placeholder } from "./panel-card";
import { OutsideText } from "../../shared/ui/outside-text";

function Name({
  player,
  fallback,
  onOpen,
  strong,
}: {
  player: PlayerRef | null;
  fallback: string;
  onOpen: (player: PlayerRef) => void;
  strong?: boolean;
}) {
  const text = player?.username || fallback;
  const clickable = player && player.username && player.id !== null && player.id !== undefined && player.id !== "";
  if (!clickable) return <OutsideText text={text} className={cn(strong ? "font-medium text-ink" : "text-ink-2")} />;
  return (
    <button
      type="button"
      onClick={() => onOpen(player)}
      className={cn(
        "rounded-[4px] text-left outline-none hover:underline focus-visible:ring-2 focus-visible:ring-focus",
        strong ? "font-medium text-ink" : "text-ink-2",
      )}
    >
      <OutsideText text={text} />
    </button>
  );
}

export function ActivityFeed({
  snapshot,
  error,
  now,
  onOpen,
}: {
  snapshot: GameSnapshot | null;
  error: string | null;
  now: number;
  onOpen: (player: PlayerRef) => void;
}) {
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState<ActivityFilter>("all");
  const entries = useMemo(() => activityEntries(snapshot), [snapshot]);
  const commandsShown = snapshot ? snapshot.commandLogs !== null : true;
  const options = [
    { value: "all" as const, label: "All" },
    { value: "activity" as const, label: "Activity" },
    { value: "kills" as const, label: "Kills" },
    ...(commandsShown ? [{ value: "commands" as const, label: "Commands" }] : []),
    { value: "calls" as const, label: "Calls" },
  ];
  const activeFilter = options.some((option) => option.value === filter) ? filter : "all";
  const shown = filterActivity(entries, search, activeFilter);
  const filtered = search.trim() !== "" || activeFilter !== "all";
  return (
    <PanelCard title="What's happening in game?" label="Live activity">
      <div className="mb-3 grid gap-2">
        <SearchField
          value={search}
          onChange={setSearch}
          placeholder={commandsShown ? "Search players, commands and calls" : "Search players and calls"}
        />
        <Segmented
          label="Show"
          value={activeFilter}
          options={options}
          onChange={setFilter}
          className="justify-self-start"
        />
      </div>
      {!snapshot && error ? (
        <EmptyState title="No live game feed" body={error} tone="warn" />
      ) : !snapshot ? (
        <Placeholder rows={4} />
      ) : shown.length === 0 ? (
        <EmptyState title={filtered ? "Nothing matches" : "Nothing has happened yet"} />
      ) : (
        <ol className="grid grid-cols-1 gap-0.5">
          {shown.map((entry) => (
            <li key={entry.key} className="flex items-start gap-3 rounded-inner px-2 py-1.5 hover:bg-surface-hover">
              {entry.server ? (
                <span className="grid size-8 shrink-0 place-items-center rounded-[10px] bg-control-hover text-ink-3">
                  <Server size={14} aria-hidden />
                </span>
              ) : (
                <HeadshotTile
                  url={
                    entry.actor?.id !== null && entry.actor?.id !== undefined
                      ? snapshot.headshots?.[String(entry.actor.id)]
                      : null
                  }
                  size={32}
                />
              )}
              <p className="min-w-0 flex-1 text-sm leading-[1.4] text-ink-3 [overflow-wrap:anywhere]">
                {entry.server ? (
                  <span className="font-medium text-ink">Server</span>
                ) : (
                  <Name player={entry.actor} fallback={actorName(entry)} onOpen={onOpen} strong />
                )}{" "}
                {entry.verb}
                {entry.target && (
                  <>
                    {" "}
                    <Name
                      player={entry.target}
                      fallback={entry.target.username || `Player ${entry.target.id}`}
                      onOpen={onOpen}
                    />
                  </>
                )}
                {entry.object &&
                  (entry.code ? (
                    <code className="mt-1 block w-fit max-w-full rounded-[6px] border border-hairline bg-surface-sunken px-1.5 py-0.5 font-mono text-xs whitespace-pre-wrap text-ink-2">
                      <OutsideText text={entry.object} />
                    </code>
                  ) : (
                    <span className="mt-0.5 block text-xs text-ink-3">
                      <OutsideText text={entry.object} />
                    </span>
                  ))}
              </p>
              <span className="shrink-0 pt-0.5 text-xs text-ink-4">{relativeTime(entry.at, now)}</span>
            </li>
          ))}
        </ol>
      )}
    </PanelCard>
  );
}
