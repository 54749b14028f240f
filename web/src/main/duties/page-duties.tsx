// What the main page keeps doing whatever screen it shows: the player list for the
// recogniser, alerts, session votes, the Discord activity and the automatic shift.

import { useEffect, useRef } from "react";
import { api } from "../../shared/api";
import type { ActiveShift, PunishmentRecord } from "../../shared/api/records";
import { useRequest } from "../../shared/cache/use-request";
import { commands } from "../../shared/ipc/commands";
import type { EventFrame } from "../../shared/live/parse-frames";
import { useAccount } from "../account/account-provider";
import { serverLabel } from "../account/servers";
import { useLiveEvents } from "../live/live-feed-provider";
import { useShiftControl } from "../mod-panel/use-shift-control";
import type { BehaviourSettings } from "../native/records";
import { useToast } from "../toasts/toast-host";
import { EMPTY_POLL_MEMORY, matchingAlert, pollWanted, runAlertPoll, type AlertPollMemory } from "./alert-poll";
import { deliverAlert, makeAlertEvent } from "./alert-sinks";
import { decideAutoShift, type ShiftState } from "./auto-shift";
import { useOverlayOutcomes } from "./overlay-outcomes";
import { PresenceSender, showsServer, wantedActivity } from "./presence-activity";
import { playDing } from "./sounds";
import { sessionMark, sessionToast, type SessionAnswer, type SessionMark } from "./session-watch";
import { useSnapshot } from "./snapshot-provider";

export const ROSTER_PERIOD_MS = 15_000;
export const ALERT_POLL_PERIOD_MS = 20_000;
export const SESSION_WATCH_PERIOD_MS = 60_000;
export const JOIN_CODE_PERIOD_MS = 60_000;

function useLatest<T>(value: T) {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}

function useRosterPush(guildId: string | null) {
  useEffect(() => {
    if (!guildId) {
      commands.setRoster([]).catch(() => undefined);
      return;
    }
    let current = true;
    const push = () =>
      api.erlc.players(guildId).then(
        (players) => {
          if (!current) return;
          const names = players
            .map((player) => player.username)
            .filter((name): name is string => typeof name === "string" && name !== "");
          commands.setRoster(names).catch(() => undefined);
        },
        () => undefined,
      );
    void push();
    const timer = window.setInterval(() => void push(), ROSTER_PERIOD_MS);
    return () => {
      current = false;
      window.clearInterval(timer);
    };
  }, [guildId]);
}

function useAlertPoll(
  guildId: string | null,
  label: string | null,
  userId: string | null,
  settings: BehaviourSettings,
) {
  const showToast = useToast();
  const latest = useLatest({ settings, label, showToast });
  const wanted = pollWanted(settings, guildId);
  useEffect(() => {
    if (!guildId || !userId || (!wanted.punishments && !wanted.shifts)) return;
    let memory: AlertPollMemory = EMPTY_POLL_MEMORY;
    let current = true;
    const poll = async () => {
      const [punishments, shifts] = await Promise.all([
        wanted.punishments
          ? api.punishments.list(guildId, { limit: 10 }).then(
              (page) => page.items as PunishmentRecord[],
              () => null,
            )
          : Promise.resolve(null),
        wanted.shifts
          ? api.shifts.active(guildId).then(
              (list) => list as ActiveShift[],
              () => null,
            )
          : Promise.resolve(null),
      ]);
      if (!current) return;
      const { settings: now, label: serverName, showToast: toast } = latest.current;
      const outcome = runAlertPoll(memory, punishments, shifts, {
        userId,
        guildId,
        serverLabel: serverName,
        dingPunishments: now.dingPunishments,
        alerts: now.alerts,
      });
      memory = outcome.memory;
      for (const raised of outcome.raised) {
        toast({
          kind: "prompt",
          meta: "Alert",
          title: raised.title,
          ...(raised.source ? { source: raised.source } : {}),
          ...(raised.detail ? { body: raised.detail } : {}),
        });
        deliverAlert(makeAlertEvent(raised.title, raised.detail, "custom", raised.source), now);
      }
      if (outcome.dings > 0) playDing(now.dingVolume);
    };
    void poll();
    const timer = window.setInterval(() => void poll(), ALERT_POLL_PERIOD_MS);
    return () => {
      current = false;
      window.clearInterval(timer);
    };
  }, [guildId, userId, wanted.punishments, wanted.shifts, latest]);
}

function callerName(caller: { username?: string | null; id?: string | number | null } | null | undefined): string {
  if (caller?.username) return caller.username;
  if (caller?.id !== null && caller?.id !== undefined && caller.id !== "") return `Player ${caller.id}`;
  return "Someone";
}

function useLiveAlerts(guildId: string | null, label: string | null, settings: BehaviourSettings) {
  const showToast = useToast();
  const latest = useLatest({ guildId, label, settings });
  useLiveEvents((frame: EventFrame) => {
    const { guildId: guild, label: serverName, settings: now } = latest.current;
    const data = (frame.data ?? {}) as Record<string, unknown>;
    if (frame.event === "join") {
      const username = (data.player as { username?: unknown } | undefined)?.username;
      if (typeof username !== "string" || !matchingAlert(now.alerts, "join", guild, username)) return;
      const title = serverName ? `${username} joined ${serverName}` : `${username} joined the game`;
      showToast({ kind: "prompt", meta: "Alert", title, ...(serverName ? { source: serverName } : {}) });
      deliverAlert(makeAlertEvent(title, null, "custom", serverName), now);
      return;
    }
    if (frame.event === "modcall") {
      const call = (data.call ?? {}) as { caller?: { username?: string; id?: string | number }; moderator?: unknown };
      if (call.moderator) return;
      const title = `${callerName(call.caller)} needs a moderator`;
      showToast({ kind: "modcall", meta: "Mod call", title, ...(serverName ? { source: serverName } : {}) });
      deliverAlert(makeAlertEvent(title, null, "modcall", serverName), now);
    }
  });
}

function useSessionWatch(guildId: string | null, serverName: string | null) {
  const showToast = useToast();
  const view = useRequest<{ answer: SessionAnswer | null }>(
    guildId ? `session-watch:${guildId}` : null,
    () =>
      api.sessions.active(guildId ?? "").then(
        (answer) => ({ answer: answer ?? null }),
        () => ({ answer: null }),
      ),
    SESSION_WATCH_PERIOD_MS,
  );
  const mark = useRef<SessionMark | null>(null);
  const data = view.data;
  useEffect(() => {
    if (!guildId || !data) return;
    const toast = sessionToast(mark.current, guildId, data.answer);
    mark.current = { guildId, mark: sessionMark(data.answer) };
    if (toast)
      showToast({
        kind: "prompt",
        title: toast.title,
        ...(serverName ? { meta: serverName } : {}),
        ...(toast.body ? { body: toast.body } : {}),
      });
  }, [data, guildId, serverName, showToast]);
}

/** Everything that runs from the top of the main page while it is signed in. */
export function PageDuties() {
  const { status, user, server } = useAccount();
  const { snapshot, settings } = useSnapshot();
  const showToast = useToast();
  const signedIn = status === "signedIn";
  const guildId = signedIn ? (server?.id ?? null) : null;
  const userId = signedIn ? (user?.id ?? null) : null;
  const label = server && guildId ? serverLabel(server) : null;
  const behaviour = settings.behaviour;

  useRosterPush(guildId);
  useAlertPoll(guildId, label, userId, behaviour);
  useLiveAlerts(guildId, label, behaviour);
  useSessionWatch(guildId, server?.name ?? null);
  useOverlayOutcomes();

  const shifts = useShiftControl(guildId, userId);
  const shiftInput = shifts.shift ? { onBreak: shifts.shift.onBreak } : null;
  const presenceServer = guildId && server ? { id: server.id, name: server.name, icon: server.icon } : null;
  const presenceBase = {
    richPresence: behaviour.richPresence,
    hideServer: behaviour.hideServer,
    server: presenceServer,
    shift: shiftInput,
  };
  const joinView = useRequest(
    guildId && showsServer(presenceBase) ? `presence-status:${guildId}` : null,
    () => api.erlc.snapshot(guildId ?? "").then((game) => game.status ?? null),
    JOIN_CODE_PERIOD_MS,
  );
  const sender = useRef<PresenceSender | null>(null);
  sender.current ??= new PresenceSender({
    set: (update) => void commands.setPresence(update).catch(() => undefined),
    clear: () => void commands.clearPresence().catch(() => undefined),
  });
  const activity = wantedActivity({ ...presenceBase, joinKey: joinView.data?.joinKey ?? null });
  const activityText = JSON.stringify(activity);
  useEffect(() => {
    sender.current?.update(activityText === "null" ? null : JSON.parse(activityText));
  }, [activityText]);

  // The game opening or closing starts, pauses or resumes the shift.
  const gameWas = useRef<boolean | undefined>(undefined);
  const running = snapshot?.robloxRunning;
  const shiftsLoaded = shifts.history !== null;
  const shiftState: ShiftState = shifts.shift ? (shifts.shift.onBreak ? "onBreak" : "onDuty") : "none";
  const latestShift = useLatest({ shiftState, run: shifts.run, mode: behaviour.autoShift });
  useEffect(() => {
    if (running === undefined || !shiftsLoaded || !guildId) return;
    const { shiftState: state, run, mode } = latestShift.current;
    const decision = decideAutoShift(mode, gameWas.current, running, state);
    gameWas.current = running;
    if (!decision) return;
    if (decision.kind === "run") void run(decision.action);
    else
      showToast({
        kind: "prompt",
        title: decision.prompt.title,
        body: decision.prompt.body,
        action: { label: decision.prompt.label, run: () => void latestShift.current.run(decision.prompt.action) },
      });
  }, [running, shiftsLoaded, guildId, latestShift, showToast]);

  return null;
}
