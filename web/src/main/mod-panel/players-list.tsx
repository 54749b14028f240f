// The players in the game, with a search and a team filter.

import { useMemo, useState } from "react";
import type { GameSnapshot, PlayerRecord } from "../../shared/api/records";
import { permissionText, teamLabel, teamLine } from "../../shared/format/team";
import { Chip } from "../../shared/ui/chip";
import { HeadshotTile } from "../../shared/ui/headshot-tile";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { ChoiceList } from "../controls/choice-list";
import { SearchField } from "../controls/search-field";
import { EmptyState, PanelCard, Placeholder } from "./panel-card";

const count = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export function visiblePlayers(players: readonly PlayerRecord[], search: string, filter: string): PlayerRecord[] {
  const needle = search.trim().toLowerCase();
  return players
    .filter(
      (player) =>
        filter === "everyone" || (filter === "staff" ? player.staff === true : teamLabel(player.team) === filter),
    )
    .filter(
      (player) =>
        !needle ||
        player.username.toLowerCase().includes(needle) ||
        (player.callsign ?? "").toLowerCase().includes(needle),
    )
    .sort((a, b) => Number(b.staff === true) - Number(a.staff === true) || a.username.localeCompare(b.username));
}

export function PlayersList({
  snapshot,
  error,
  serverName,
  onOpen,
}: {
  snapshot: GameSnapshot | null;
  error: string | null;
  serverName: string;
  onOpen: (player: PlayerRecord) => void;
}) {
  const [search, setSearch] = useState("");
  const [filter, setFilter] = useState("everyone");
  const players = useMemo(() => snapshot?.players ?? [], [snapshot?.players]);
  const teams = useMemo(
    () =>
      [
        ...new Set(players.map((player) => teamLabel(player.team)).filter((label): label is string => label !== null)),
      ].sort(),
    [players],
  );
  const choices = [
    { value: "everyone", label: "Everyone" },
    { value: "staff", label: "Staff" },
    ...teams.map((team) => ({ value: team, label: team })),
  ];
  const activeFilter = choices.some((choice) => choice.value === filter) ? filter : "everyone";
  const shown = visiblePlayers(players, search, activeFilter);
  const queue = snapshot?.queue?.length ?? 0;
  const gameName = snapshot?.status?.name || serverName || "Private server";
  const filtered = search.trim() !== "" || activeFilter !== "everyone";

  return (
    <PanelCard
      // No count before the game server has answered: "0 players" would be a claim.
      title={snapshot ? count(players.length, "player in game", "players in game") : "Players in game"}
      sub={`${gameName}${queue > 0 ? `, ${queue} in queue` : ""}`}
      label="Players"
    >
      <div className="mb-3 flex gap-2">
        <SearchField value={search} onChange={setSearch} placeholder="Search players" className="flex-1" />
        <ChoiceList
          label="Filter players"
          size="md"
          value={activeFilter}
          choices={choices}
          onChange={setFilter}
          className="w-[130px] shrink-0"
        />
      </div>
      {!snapshot && error ? (
        <EmptyState title="The game server is not answering" body={error} tone="warn" />
      ) : !snapshot ? (
        <Placeholder rows={3} />
      ) : shown.length === 0 ? (
        filtered ? (
          <EmptyState title="Nobody matches" />
        ) : (
          <EmptyState title="No players in game" body="Players show up here when they join." />
        )
      ) : (
        <ul className="grid grid-cols-1 gap-0.5">
          {shown.map((player) => (
            <li key={`${player.id ?? player.username}`}>
              <button
                type="button"
                onClick={() => onOpen(player)}
                className="flex w-full items-center gap-3 rounded-inner px-2 py-1.5 text-left outline-none hover:bg-surface-hover focus-visible:ring-2 focus-visible:ring-focus"
              >
                <HeadshotTile url={player.id !== null ? snapshot.headshots?.[String(player.id)] : null} size={32} />
                <span className="min-w-0 flex-1">
                  <TruncatedText text={player.username} className="text-sm font-medium text-ink" />
                  <TruncatedText text={teamLine(player.team, player.callsign)} className="text-xs text-ink-3" />
                </span>
                {player.staff && player.permission && (
                  <Chip tone="neutral" className="max-w-[40%] shrink">
                    <TruncatedText text={permissionText(player.permission)} />
                  </Chip>
                )}
              </button>
            </li>
          ))}
        </ul>
      )}
    </PanelCard>
  );
}
