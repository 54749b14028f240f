// The server's punishment logs: the newest 25, refreshed every 5 s, with "Load More" and a
// delete button that needs two presses.

import { Trash2 } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { api } from "../../shared/api";
import type { MemberRecord, PunishmentRecord } from "../../shared/api/records";
import { isUnreachable } from "../../shared/api/api-error";
import { cachedAt, readCache, writeCache } from "../../shared/cache/request-cache";
import { cachedAvatarUrl } from "../../shared/format/discord-images";
import { relativeTime } from "../../shared/format/time";
import { Avatar } from "../../shared/ui/avatar";
import { Button } from "../../shared/ui/button";
import { HeadshotTile } from "../../shared/ui/headshot-tile";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { cn } from "../../shared/ui/cn";
import { OutsideText } from "../../shared/ui/outside-text";
import { PunishmentChip } from "../../shared/ui/punishment-chip";
import { useToast } from "../toasts/toast-host";
import { EvidenceLink } from "./evidence-link";
import { EmptyState, PanelCard, Placeholder } from "./panel-card";
import { runPanelAction } from "./panel-action";
import { appendPage, mergeFirstPage, type PunishmentListState } from "./punishment-list";
import { afterRefresh, type Freshness } from "./stale-data";

export const PUNISHMENT_PAGE = 25;
export const PUNISHMENT_PERIOD_MS = 5_000;
export const DELETE_ARM_MS = 3_000;

const endFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

export function moderatorName(
  record: PunishmentRecord,
  members: Record<string, MemberRecord>,
  userId: string | null,
): string {
  if (userId && record.moderatorId === userId) return "You";
  return members[record.moderatorId]?.displayName || record.moderator || "Unknown moderator";
}

function Detail({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="min-w-0">
      <dt className="text-[11px] font-medium tracking-[0.06em] text-ink-4 uppercase">{label}</dt>
      <dd className="mt-0.5 min-w-0 text-sm text-ink-2">{children}</dd>
    </div>
  );
}

export function PunishmentLogs({
  guildId,
  tier,
  userId,
  members,
  headshots,
  reloadSignal,
  now,
  onOpen,
  onList,
  onFreshness,
}: {
  guildId: string;
  tier: string;
  userId: string;
  members: Record<string, MemberRecord>;
  headshots: Record<string, string>;
  reloadSignal: number;
  now: number;
  onOpen: (username: string, id: string | null) => void;
  onList: (items: PunishmentRecord[]) => void;
  onFreshness: (freshness: Freshness) => void;
}) {
  const showToast = useToast();
  const cacheKey = `punishments:${guildId}`;
  const [state, setState] = useState<PunishmentListState | null>(() => {
    const cached = readCache<PunishmentRecord[]>(cacheKey, false);
    return cached ? { items: cached, cursor: null, extended: false } : null;
  });
  const [freshness, setFreshness] = useState<Freshness>(() => ({
    shown: state !== null,
    updatedAt: state === null ? null : cachedAt(cacheKey),
    unreachable: false,
  }));
  const [failed, setFailed] = useState(false);
  const [loadingMore, setLoadingMore] = useState(false);
  const [armed, setArmed] = useState<string | null>(null);
  const stateRef = useRef(state);
  stateRef.current = state;
  const loaded = useRef(false);
  const sequence = useRef(0);

  const load = useCallback(() => {
    const mine = ++sequence.current;
    api.punishments.list(guildId, { limit: PUNISHMENT_PAGE }).then(
      ({ items, page }) => {
        const at = Date.now();
        writeCache(cacheKey, items, false, at);
        if (mine !== sequence.current) return;
        setFreshness((previous) => afterRefresh(previous, { ok: true, at }));
        const first = !loaded.current;
        loaded.current = true;
        setFailed(false);
        setState((previous) =>
          mergeFirstPage(first || !previous ? { items: [], cursor: null, extended: false } : previous, items, page),
        );
      },
      (error: unknown) => {
        if (mine !== sequence.current) return;
        setFreshness((previous) => afterRefresh(previous, { ok: false, unreachable: isUnreachable(error) }));
        if (!loaded.current) setFailed(true);
      },
    );
  }, [guildId, cacheKey]);

  useEffect(() => {
    load();
    const soft = () => {
      if (document.visibilityState === "visible") load();
    };
    const timer = window.setInterval(soft, PUNISHMENT_PERIOD_MS);
    window.addEventListener("focus", soft);
    document.addEventListener("visibilitychange", soft);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener("focus", soft);
      document.removeEventListener("visibilitychange", soft);
    };
  }, [load]);

  useEffect(() => {
    if (reloadSignal > 0) load();
  }, [reloadSignal, load]);

  useEffect(() => {
    if (state) onList(state.items);
  }, [state, onList]);

  useEffect(() => onFreshness(freshness), [freshness, onFreshness]);

  useEffect(() => {
    if (!armed) return;
    const timer = window.setTimeout(() => setArmed(null), DELETE_ARM_MS);
    return () => window.clearTimeout(timer);
  }, [armed]);

  const loadMore = async () => {
    const cursor = stateRef.current?.cursor;
    if (!cursor || loadingMore) return;
    setLoadingMore(true);
    try {
      const { items, page } = await api.punishments.list(guildId, { limit: PUNISHMENT_PAGE, cursor });
      setState((previous) => appendPage(previous ?? { items: [], cursor: null, extended: false }, items, page));
    } catch {
      // The list stays as it is; the button can be pressed again.
    } finally {
      setLoadingMore(false);
    }
  };

  const remove = async (record: PunishmentRecord, clickCount: number) => {
    // The second click of one double click does not confirm: the press has to be its own.
    if (armed === record.id && clickCount > 1) return;
    if (armed !== record.id) {
      setArmed(record.id);
      return;
    }
    setArmed(null);
    await runPanelAction(guildId, "Punishment deleted", () => api.punishments.remove(guildId, record.id), showToast);
    load();
  };

  const canDelete = tier !== "staff";
  return (
    <PanelCard title="Punishment Logs" label="Punishment Logs">
      {state === null ? (
        failed ? (
          <EmptyState title="Punishments aren't available" body="Punishment logs could not be loaded." tone="warn" />
        ) : (
          <Placeholder rows={3} />
        )
      ) : state.items.length === 0 ? (
        <EmptyState title="Nothing logged yet" body="Punishments logged here or with the bot show up here." />
      ) : (
        <>
          <ol className="grid grid-cols-1 gap-2">
            {state.items.map((record) => {
              const moderator = moderatorName(record, members, userId);
              const member = members[record.moderatorId];
              const isArmed = armed === record.id;
              return (
                <li key={record.id} className="rounded-inner border border-hairline bg-surface-raised p-3">
                  <div className="flex items-center gap-2.5">
                    <Avatar url={member ? cachedAvatarUrl(member) : null} name={moderator} size={24} />
                    <TruncatedText text={moderator} className="flex-1 text-sm font-medium text-ink" />
                    <PunishmentChip type={record.type} className="max-w-[50%]" />
                    {canDelete && (
                      <button
                        type="button"
                        aria-label={
                          isArmed
                            ? "Press again to delete"
                            : `Delete the ${record.type.toLowerCase()} for ${record.username}`
                        }
                        title={isArmed ? "Press again to delete" : "Delete"}
                        onClick={(event) => void remove(record, event.detail)}
                        className={cn(
                          "flex h-6 shrink-0 items-center gap-1 rounded-control border text-xs font-medium outline-none transition-all duration-[var(--jx-fast)] focus-visible:ring-2 focus-visible:ring-focus",
                          isArmed
                            ? "border-bad-line bg-bad-soft px-2 text-bad"
                            : "w-6 justify-center border-transparent text-ink-4 hover:bg-surface-hover hover:text-bad",
                        )}
                      >
                        <Trash2 size={12} aria-hidden />
                        {isArmed && "Press again"}
                      </button>
                    )}
                  </div>
                  <dl className="mt-3 grid grid-cols-2 gap-x-4 gap-y-2.5">
                    <Detail label="User">
                      <button
                        type="button"
                        onClick={() => onOpen(record.username, record.robloxId)}
                        className="flex max-w-full items-center gap-1.5 rounded-[6px] text-left font-medium text-ink outline-none hover:underline focus-visible:ring-2 focus-visible:ring-focus"
                      >
                        <HeadshotTile url={record.robloxId ? headshots[record.robloxId] : null} size={20} />
                        <TruncatedText text={record.username} />
                      </button>
                    </Detail>
                    <Detail label="Roblox ID">
                      {record.robloxId ? (
                        <span className="tabular-nums select-text">{record.robloxId}</span>
                      ) : (
                        <span className="text-ink-4">Not linked</span>
                      )}
                    </Detail>
                    <div className="col-span-2">
                      <Detail label="Reason">
                        <span className="block whitespace-pre-wrap select-text [overflow-wrap:anywhere]">
                          <OutsideText text={record.reason} />
                        </span>
                        {record.proof && <EvidenceLink proof={record.proof} />}
                      </Detail>
                    </div>
                    {record.temporary && record.expiresAt !== null && (
                      <Detail label="Ends">
                        {record.liftedEarly ? "Lifted early" : endFormat.format(new Date(record.expiresAt * 1000))}
                      </Detail>
                    )}
                    <Detail label="Previous punishments">
                      <span className="tabular-nums">{record.previous ?? 0}</span>
                    </Detail>
                  </dl>
                  <p className="mt-2.5 text-xs text-ink-4">Created {relativeTime(record.issuedAt, now)}</p>
                </li>
              );
            })}
          </ol>
          {state.cursor && (
            <div className="mt-3 flex justify-center">
              <Button variant="secondary" size="sm" onClick={() => void loadMore()} disabled={loadingMore}>
                {loadingMore ? "Loading…" : "Load More"}
              </Button>
            </div>
          )}
        </>
      )}
    </PanelCard>
  );
}
