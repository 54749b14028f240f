// The floating card of one player: who they are, where they are, their record, and a quick
// punishment that can also kick or ban them in game.

import { ExternalLink, Gavel, X } from "lucide-react";
import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { api, failureText, isApiError } from "../../shared/api";
import type { MemberRecord, PlayerRecord } from "../../shared/api/records";
import { openUrl } from "../../shared/bridge/platform";
import { cachedAvatarUrl } from "../../shared/format/discord-images";
import { durationText, relativeTime } from "../../shared/format/time";
import { locationText } from "../../shared/format/team";
import { usePlayerRecord, useMembers, useHeadshots } from "../../shared/game/use-game-data";
import { gameProfileUrl } from "../../shared/hosts";
import { logNotice } from "../../shared/log/log";
import { Avatar } from "../../shared/ui/avatar";
import { Button } from "../../shared/ui/button";
import { Chip } from "../../shared/ui/chip";
import { cn } from "../../shared/ui/cn";
import { HeadshotTile } from "../../shared/ui/headshot-tile";
import { PunishmentChip } from "../../shared/ui/punishment-chip";
import { TeamChip } from "../../shared/ui/team-chip";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { ChoiceList } from "../controls/choice-list";
import { TextArea } from "../controls/field";
import { useToast } from "../toasts/toast-host";
import { inGameActionFor, inGameCommand, inGameDone, isValidUsername, type InGameAction } from "./player-name";
import { useNow } from "./use-now";

export const PLAYER_CARD_WIDTH = 372;

/** Where each floating card was left, for the page's life. */
const cardPositions = new Map<string, { x: number; y: number }>();

/** The in-game action of a punishment that is logged but did not go through in game. */
interface UnsentInGameAction {
  action: InGameAction;
  command: string;
  /** The service's reason. */
  failure: string;
}

type InGameSend = { ok: true } | { ok: false; error: unknown };
const SENT: InGameSend = { ok: true };

export interface OpenPlayer {
  username: string;
  id: string | number | null;
}

function clampToWindow(x: number, y: number, width: number, height: number) {
  return {
    x: Math.min(Math.max(8, x), Math.max(8, window.innerWidth - width - 8)),
    y: Math.min(Math.max(56, y), Math.max(56, window.innerHeight - Math.min(height, 160))),
  };
}

function useDrag(slot: string) {
  const card = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState(
    () => cardPositions.get(slot) ?? { x: Math.max(8, window.innerWidth - PLAYER_CARD_WIDTH - 24), y: 72 },
  );
  const start = (event: ReactPointerEvent) => {
    if (event.button !== 0 || (event.target as Element).closest("button")) return;
    const from = { x: event.clientX - position.x, y: event.clientY - position.y };
    const element = card.current;
    const move = (moveEvent: PointerEvent) => {
      const next = clampToWindow(
        moveEvent.clientX - from.x,
        moveEvent.clientY - from.y,
        element?.offsetWidth ?? PLAYER_CARD_WIDTH,
        element?.offsetHeight ?? 200,
      );
      cardPositions.set(slot, next);
      setPosition(next);
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
  };
  return { card, position, start };
}

export function PlayerCard({
  guildId,
  tier,
  serverName,
  player,
  players,
  types,
  onLogged,
  onClose,
}: {
  guildId: string;
  tier: string;
  /** Where a failure happened, for the inbox. */
  serverName: string;
  player: OpenPlayer;
  players: readonly PlayerRecord[];
  types: string[];
  /** A punishment was logged from the card: the logs list reloads. */
  onLogged: () => void;
  onClose: () => void;
}) {
  const showToast = useToast();
  const live = players.find((candidate) => candidate.username === player.username) ?? null;
  const username = live?.username ?? player.username;
  const knownId = live?.id ?? player.id ?? null;
  const record = usePlayerRecord(guildId, username, knownId);
  const id = knownId ?? record.live?.id ?? null;
  const headshots = useHeadshots(guildId, id !== null ? [id] : []);
  const moderatorIds = (record.punishments ?? []).map((item) => item.moderatorId);
  const members: Record<string, MemberRecord> = useMembers(guildId, moderatorIds);
  const now = useNow(15_000);
  const { card, position, start } = useDrag("player");

  const [formOpen, setFormOpen] = useState(false);
  const typeNames = types.length ? types : ["Warning"];
  const [type, setType] = useState(typeNames.includes("Warning") ? "Warning" : typeNames[0]!);
  const [inGame, setInGame] = useState(true);
  const [reason, setReason] = useState("");
  const [sending, setSending] = useState(false);
  const [unsent, setUnsent] = useState<UnsentInGameAction | null>(null);
  const [retryBusy, setRetryBusy] = useState(false);
  const retrying = useRef(false);
  const action = inGameActionFor(type, tier);
  const canActInGame = action !== null && isValidUsername(username);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    const onPress = (event: PointerEvent) => {
      const target = event.target as Element | null;
      if (!target || card.current?.contains(target)) return;
      if (target.closest("[role='menu'], [role='listbox'], [data-keep-card], section[aria-label='Notifications']"))
        return;
      onClose();
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("pointerdown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, [onClose, card]);

  const send = async () => {
    const text = reason.trim();
    if (!text || sending) return;
    setSending(true);
    try {
      await api.punishments.create(guildId, {
        username,
        type,
        reason: text,
        ...(id !== null ? { robloxId: String(id) } : {}),
      });
    } catch (error) {
      logNotice(`Couldn't log a punishment for ${username}`, error);
      const detail = isApiError(error) && error.message ? error.message : undefined;
      showToast({
        kind: "error",
        meta: `${type} for ${username}`,
        title: "Couldn't log a punishment",
        ...(detail ? { body: detail } : {}),
        source: serverName,
      });
      setSending(false);
      return;
    }
    // The log is saved: whatever happens in game now, the form must not send it again.
    setFormOpen(false);
    setReason("");
    setUnsent(null);
    record.refresh();
    onLogged();
    const logged = () =>
      showToast({ kind: "done", meta: "Punishment", title: `${type} logged for ${username}`, body: text });
    const command = canActInGame && inGame && action ? inGameCommand(action, username, text) : null;
    if (!command || !action) {
      setSending(false);
      logged();
      return;
    }
    const sent = await sendInGame(command);
    setSending(false);
    if (sent.ok) {
      logged();
      return;
    }
    setUnsent({ action, command, failure: failureText(sent.error) });
    logNotice(`Logged a ${type} for ${username}, but couldn't ${action} them in game`, sent.error);
    showToast({
      kind: "error",
      meta: "Punishment",
      title: `${type} logged, but ${username} wasn't ${inGameDone(action)} in game`,
      body: failureText(sent.error),
      action: { label: "Try again", run: () => void retryInGame({ action, command }) },
    });
  };

  const sendInGame = async (command: string): Promise<InGameSend> => {
    try {
      await api.erlc.command(guildId, command);
      return SENT;
    } catch (error) {
      return { ok: false, error };
    }
  };

  /** Sends only the in-game action of a punishment that is already logged. */
  const retryInGame = async ({ action: retried, command }: { action: InGameAction; command: string }) => {
    if (retrying.current) return;
    retrying.current = true;
    setRetryBusy(true);
    const sent = await sendInGame(command);
    retrying.current = false;
    setRetryBusy(false);
    if (sent.ok) {
      setUnsent(null);
      showToast({ kind: "done", meta: "Punishment", title: `${username} ${inGameDone(retried)} in game` });
      return;
    }
    setUnsent({ action: retried, command, failure: failureText(sent.error) });
    logNotice(`Couldn't ${retried} ${username} in game`, sent.error);
    showToast({
      kind: "error",
      meta: "Punishment",
      title: `${username} wasn't ${inGameDone(retried)} in game`,
      body: failureText(sent.error),
    });
  };

  const inServer = live !== null || record.live !== null;
  const shownLive = live ?? record.live;
  const whereText =
    record.loading && !inServer
      ? "Checking the server…"
      : inServer
        ? (locationText(shownLive?.location) ?? "In the server")
        : "Not in the server";
  const played = record.playtime ? `${durationText(record.playtime.totalSeconds)} played` : null;
  const punishments = record.punishments;

  return (
    <div
      ref={card}
      role="dialog"
      aria-label={`${username} record`}
      className="fixed z-[var(--jx-z-drawer)] flex max-h-[calc(100vh-72px)] w-[372px] flex-col overflow-hidden rounded-card border border-border-strong bg-popover shadow-pop animate-[jx-step-in_var(--jx-medium)_var(--jx-ease)]"
      style={{ left: position.x, top: position.y }}
    >
      <header
        onPointerDown={start}
        className="flex h-11 shrink-0 cursor-grab items-center justify-between border-b border-hairline pr-2 pl-4 active:cursor-grabbing"
      >
        <span className="text-xs font-medium tracking-[0.08em] text-ink-3 uppercase">Player</span>
        <Button variant="ghost" size="icon-xs" aria-label="Close" onClick={onClose}>
          <X size={14} aria-hidden />
        </Button>
      </header>
      <div className="overflow-y-auto p-4">
        <div className="flex items-center gap-3">
          <HeadshotTile url={id !== null ? headshots[String(id)] : null} size={44} />
          <div className="min-w-0 flex-1">
            <div className="flex min-w-0 items-center gap-2">
              <TruncatedText text={username} className="font-heading text-lg font-medium text-ink select-text" />
              {shownLive && <TeamChip team={shownLive.team} className="shrink-0" />}
            </div>
            <TruncatedText
              as="p"
              text={`${shownLive?.callsign ? `${shownLive.callsign} · ` : ""}${[whereText, played].filter(Boolean).join(" · ")}`}
              className="text-xs text-ink-3"
            />
          </div>
        </div>
        <div className="mt-3 flex gap-2">
          <Button
            size="sm"
            variant={formOpen ? "secondary" : "default"}
            onClick={() => {
              setFormOpen((open) => !open);
              setReason("");
            }}
          >
            <Gavel size={14} aria-hidden /> Log Punishment
          </Button>
          {id !== null && (
            <Button
              variant="secondary"
              size="icon-sm"
              aria-label="Open Roblox profile"
              title="Open Roblox profile"
              onClick={() => void openUrl(gameProfileUrl(id)).catch(() => undefined)}
            >
              <ExternalLink size={14} aria-hidden />
            </Button>
          )}
        </div>
        {unsent && (
          <div
            role="status"
            className="mt-3 grid gap-2 rounded-inner border border-warn-line bg-[var(--jx-warn-wash)] px-3 py-2.5 text-sm text-warn"
          >
            <p className="break-words">
              The punishment is logged, but the {unsent.action} in game didn't go through: {unsent.failure}
            </p>
            <div>
              <Button size="xs" variant="secondary" disabled={retryBusy} onClick={() => void retryInGame(unsent)}>
                {retryBusy ? "Trying…" : `Try the ${unsent.action} again`}
              </Button>
            </div>
          </div>
        )}
        {formOpen && (
          <form
            className="mt-3 grid gap-2.5 rounded-inner border border-hairline bg-surface-raised p-3"
            onSubmit={(event) => {
              event.preventDefault();
              void send();
            }}
          >
            <ChoiceList
              label="Punishment type"
              size="sm"
              value={type}
              choices={typeNames.map((value) => ({ value, label: value }))}
              onChange={setType}
              className="w-full"
            />
            {canActInGame && action && (
              <label className="flex items-center gap-2 text-sm text-ink-2">
                <input
                  type="checkbox"
                  checked={inGame}
                  onChange={(event) => setInGame(event.target.checked)}
                  className="size-4 accent-[var(--jx-ink)]"
                />
                Also {type.toLowerCase()} in game
              </label>
            )}
            <TextArea
              value={reason}
              maxLength={1000}
              placeholder="Reason"
              aria-label="Reason"
              onChange={(event) => setReason(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter" && !event.shiftKey) {
                  event.preventDefault();
                  void send();
                }
              }}
              className="min-h-[72px] text-sm"
            />
            <div className="flex justify-end">
              <Button type="submit" size="sm" disabled={reason.trim() === "" || sending}>
                {sending ? "Logging…" : `Log ${type}`}
              </Button>
            </div>
          </form>
        )}
        <div className="mt-4">
          <p className="mb-2 text-xs font-medium text-ink-3">
            {record.error ??
              (punishments === null
                ? "Loading records…"
                : punishments.length === 0
                  ? "Clean record. Nothing logged in this server."
                  : `${punishments.length} ${punishments.length === 1 ? "record" : "records"}`)}
          </p>
          <ol className="grid grid-cols-1 gap-1.5">
            {(punishments ?? []).map((item) => {
              const moderator = members[item.moderatorId]?.displayName || item.moderator || "Unknown moderator";
              return (
                <li key={item.id} className="rounded-inner bg-surface-raised px-3 py-2">
                  <div className="flex items-center gap-2">
                    <PunishmentChip type={item.type} />
                    {item.expiresAt !== null && item.active && <Chip tone="bad">Active</Chip>}
                    <span className="ml-auto shrink-0 text-xs text-ink-4">{relativeTime(item.issuedAt, now)}</span>
                  </div>
                  <p
                    className={cn("mt-1.5 text-sm whitespace-pre-wrap text-ink-2 select-text [overflow-wrap:anywhere]")}
                  >
                    {item.reason}
                  </p>
                  <p className="mt-1.5 flex items-center gap-1.5 text-xs text-ink-3">
                    <Avatar
                      url={members[item.moderatorId] ? cachedAvatarUrl(members[item.moderatorId]!) : null}
                      name={moderator}
                      size={18}
                    />
                    <TruncatedText text={moderator} />
                  </p>
                </li>
              );
            })}
          </ol>
        </div>
      </div>
    </div>
  );
}
