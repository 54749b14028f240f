// The working screen for one server: shift, staff on duty, players, a punishment form, the
// game's live activity and the punishment logs, plus the floating player card.

import { useCallback, useEffect, useMemo, useState } from "react";
import { api } from "../../shared/api";
import type { ActiveShift, GameSnapshot, NamedType, PunishmentRecord, ServerRecord } from "../../shared/api/records";
import { useRequest } from "../../shared/cache/use-request";
import { useHeadshots, useMembers } from "../../shared/game/use-game-data";
import { cn } from "../../shared/ui/cn";
import { useAccount } from "../account/account-provider";
import { serverLabel } from "../account/servers";
import { AccountMenu } from "../frame/account-menu";
import { useDashboardNav } from "../frame/dashboard-nav";
import { ServerSwitcher } from "../frame/server-switcher";
import { TitleBar } from "../frame/title-bar";
import { useLiveEvents } from "../live/live-feed-provider";
import { snapshotRefresher } from "../live/snapshot-refresher";
import { ActivityFeed } from "./activity-feed";
import { CreateLog } from "./create-log";
import { OnDuty } from "./on-duty";
import { PlayerCard, type OpenPlayer } from "./player-card";
import { PlayersList } from "./players-list";
import { PunishmentLogs } from "./punishment-logs";
import { ShiftCard } from "./shift-card";
import { StaleNotice } from "./stale-notice";
import { FRESH, type Freshness } from "./stale-data";
import { useNow } from "./use-now";
import { SHIFT_CHANGED_EVENT, useShiftControl } from "./use-shift-control";

export const GAME_SNAPSHOT_PERIOD_MS = 10_000;
export const ACTIVE_SHIFTS_PERIOD_MS = 5_000;

// A column keeps its track's width whatever it holds: its one grid track may shrink below
// the widest child, which has to wrap or cut its text instead.
const COLUMN = "grid min-w-0 grid-cols-1 content-start gap-3 p-3 min-[1100px]:overflow-y-auto";

export function ModPanel({ server }: { server: ServerRecord }) {
  const guildId = server.id;
  const { user } = useAccount();
  const userId = user?.id ?? "";
  const { pendingPlayer, setPendingPlayer } = useDashboardNav();

  const snapshot = useRequest<GameSnapshot>(
    `snapshot:${guildId}`,
    () => api.erlc.snapshot(guildId),
    GAME_SNAPSHOT_PERIOD_MS,
  );
  const activeShifts = useRequest<ActiveShift[]>(
    `shift-active:${guildId}`,
    () => api.shifts.active(guildId),
    ACTIVE_SHIFTS_PERIOD_MS,
  );
  const punishmentTypes = useRequest<NamedType[]>(
    `punishment-types:${guildId}`,
    () => api.punishments.types(guildId),
    null,
    true,
  );
  const shift = useShiftControl(guildId, userId);
  const now = useNow(15_000);

  const { refresh: refreshSnapshot } = snapshot;
  const [refresher] = useState(() => snapshotRefresher(() => refreshSnapshotRef.current()));
  const refreshSnapshotRef = useLatestRef(refreshSnapshot);
  useLiveEvents((frame) => refresher.onFrame(frame));
  useEffect(() => () => refresher.cancel(), [refresher]);

  const { refresh: refreshActive } = activeShifts;
  useEffect(() => {
    window.addEventListener(SHIFT_CHANGED_EVENT, refreshActive);
    return () => window.removeEventListener(SHIFT_CHANGED_EVENT, refreshActive);
  }, [refreshActive]);

  const [logs, setLogs] = useState<PunishmentRecord[]>([]);
  const [logsFreshness, setLogsFreshness] = useState<Freshness>(FRESH);
  const [reloadLogs, setReloadLogs] = useState(0);
  const memberIds = useMemo(
    () => [...(activeShifts.data ?? []).map((item) => item.userId), ...logs.map((item) => item.moderatorId)],
    [activeShifts.data, logs],
  );
  const members = useMembers(guildId, memberIds);
  const logHeadshots = useHeadshots(
    guildId,
    logs.map((item) => item.robloxId),
  );
  const headshots = useMemo(
    () => ({ ...logHeadshots, ...(snapshot.data?.headshots ?? {}) }),
    [logHeadshots, snapshot.data],
  );

  const [openPlayer, setOpenPlayer] = useState<OpenPlayer | null>(null);
  useEffect(() => {
    if (!pendingPlayer) return;
    setOpenPlayer(pendingPlayer);
    setPendingPlayer(null);
  }, [pendingPlayer, setPendingPlayer]);
  const closeCard = useCallback(() => setOpenPlayer(null), []);

  const types = (punishmentTypes.data ?? []).map((type) => type.name);
  const showCreate =
    !punishmentTypes.error &&
    !(punishmentTypes.data && punishmentTypes.data.length === 0) &&
    punishmentTypes.data !== null;
  const players = snapshot.data?.players ?? [];
  const status = shift.shift ? (shift.shift.onBreak ? "bg-warn" : "bg-good") : "bg-hairline";

  return (
    <div className="flex h-full flex-col bg-background">
      <TitleBar>
        <div className="flex min-w-0 flex-1 items-center gap-3" data-no-drag>
          <ServerSwitcher />
          <div className="ml-auto pr-2">
            <AccountMenu />
          </div>
        </div>
      </TitleBar>
      <div
        className={cn("h-[var(--jx-status-line)] shrink-0 transition-colors duration-[var(--jx-medium)]", status)}
        aria-hidden
      />
      <StaleNotice
        lists={[
          { shown: snapshot.data !== null, updatedAt: snapshot.updatedAt, unreachable: snapshot.unreachable },
          {
            shown: activeShifts.data !== null,
            updatedAt: activeShifts.updatedAt,
            unreachable: activeShifts.unreachable,
          },
          logsFreshness,
        ]}
      />
      <main className="min-h-0 flex-1 overflow-y-auto min-[1100px]:grid min-[1100px]:grid-cols-[var(--jx-panel-columns)] min-[1100px]:overflow-hidden">
        <div className={cn(COLUMN, "min-[1100px]:pr-1.5")}>
          {user && <ShiftCard guildId={guildId} user={user} control={shift} />}
          <OnDuty shifts={activeShifts.data} error={activeShifts.error} members={members} userId={userId} />
          <PlayersList
            snapshot={snapshot.data}
            error={snapshot.error}
            serverName={server.name}
            onOpen={(player) => setOpenPlayer({ username: player.username, id: player.id })}
          />
        </div>
        <div className={cn(COLUMN, "min-[1100px]:px-1.5")}>
          {showCreate && (
            <CreateLog
              guildId={guildId}
              serverName={serverLabel(server)}
              types={types}
              players={players}
              headshots={headshots}
              onLogged={() => setReloadLogs((n) => n + 1)}
            />
          )}
          <ActivityFeed
            snapshot={snapshot.data}
            error={snapshot.error}
            now={now}
            onOpen={(player) => setOpenPlayer({ username: player.username, id: player.id })}
          />
        </div>
        <div className={cn(COLUMN, "min-[1100px]:pl-1.5")}>
          <PunishmentLogs
            guildId={guildId}
            tier={server.tier}
            userId={userId}
            members={members}
            headshots={headshots}
            reloadSignal={reloadLogs}
            now={now}
            onOpen={(username, id) => setOpenPlayer({ username, id })}
            onList={setLogs}
            onFreshness={setLogsFreshness}
          />
        </div>
      </main>
      {openPlayer && (
        <PlayerCard
          key={openPlayer.username}
          guildId={guildId}
          tier={server.tier}
          serverName={serverLabel(server)}
          player={openPlayer}
          players={players}
          types={types}
          onLogged={() => setReloadLogs((n) => n + 1)}
          onClose={closeCard}
        />
      )}
    </div>
  );
}

function useLatestRef<T>(value: T) {
  const [ref] = useState(() => ({ current: value }));
  ref.current = value;
  return ref;
}
