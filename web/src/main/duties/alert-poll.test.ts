import { describe, expect, it } from "vitest";
import type { ActiveShift, PunishmentRecord } from "../../shared/api/records";
import type { CustomAlert } from "../native/records";
import { EMPTY_POLL_MEMORY, pollWanted, runAlertPoll, type AlertPollContext } from "./alert-poll";

const punishment = (id: string, type = "Warning", moderatorId = "mod-2", reason = "RDM"): PunishmentRecord => ({
  id,
  username: `Player${id}`,
  robloxId: null,
  type,
  reason,
  proof: null,
  moderator: "Mod",
  moderatorId,
  issuedAt: 1,
  temporary: false,
  expiresAt: null,
  active: true,
  liftedEarly: false,
  previous: 0,
});

const shift = (userId: string): ActiveShift => ({
  id: `s-${userId}`,
  userId,
  nickname: userId,
  type: "General",
  onBreak: false,
  durationSeconds: 0,
});

const alert = (value: string, guildId = "", enabled = true): CustomAlert => ({
  id: `al_${value}`,
  kind: "punishment",
  value,
  enabled,
  guildId,
  server: "",
});

const context = (overrides: Partial<AlertPollContext> = {}): AlertPollContext => ({
  userId: "me",
  guildId: "g1",
  serverLabel: "River City",
  dingPunishments: true,
  alerts: [],
  ...overrides,
});

describe("alert poll", () => {
  it("finds nothing new in the first answer", () => {
    const outcome = runAlertPoll(EMPTY_POLL_MEMORY, [punishment("1")], [shift("u1")], context());
    expect(outcome.dings).toBe(0);
    expect(outcome.raised).toEqual([]);
    expect([...(outcome.memory.punishmentIds ?? [])]).toEqual(["1"]);
  });

  const cases: {
    name: string;
    before: PunishmentRecord[];
    after: PunishmentRecord[];
    shiftsBefore?: ActiveShift[];
    shiftsAfter?: ActiveShift[];
    ctx?: Partial<AlertPollContext>;
    dings: number;
    titles: string[];
  }[] = [
    {
      name: "a new punishment by someone else dings once",
      before: [punishment("1")],
      after: [punishment("2"), punishment("1")],
      dings: 1,
      titles: [],
    },
    {
      name: "the user's own punishment does not ding",
      before: [punishment("1")],
      after: [punishment("2", "Warning", "me")],
      dings: 0,
      titles: [],
    },
    {
      name: "no ding with dingPunishments off",
      before: [],
      after: [punishment("2")],
      ctx: { dingPunishments: false },
      dings: 0,
      titles: [],
    },
    {
      name: "a custom alert matches ignoring case and blanks and raises instead of counting",
      before: [],
      after: [punishment("2", "ban")],
      ctx: { dingPunishments: false, alerts: [alert("  Ban ")] },
      dings: 0,
      titles: ["Player2 was given a ban in River City"],
    },
    {
      name: "an alert for another server does not match",
      before: [],
      after: [punishment("2", "Ban")],
      ctx: { alerts: [alert("Ban", "g9")] },
      dings: 1,
      titles: [],
    },
    {
      name: "a disabled alert does not match",
      before: [],
      after: [punishment("2", "Ban")],
      ctx: { alerts: [alert("Ban", "", false)] },
      dings: 1,
      titles: [],
    },
    {
      name: "new shifts of others count, the user's own does not",
      before: [],
      after: [],
      shiftsBefore: [shift("u1")],
      shiftsAfter: [shift("u1"), shift("u2"), shift("me")],
      dings: 1,
      titles: [],
    },
  ];

  it.each(cases)("$name", ({ before, after, shiftsBefore, shiftsAfter, ctx, dings, titles }) => {
    const first = runAlertPoll(EMPTY_POLL_MEMORY, before, shiftsBefore ?? [], context(ctx));
    const second = runAlertPoll(first.memory, after, shiftsAfter ?? [], context(ctx));
    expect(second.dings).toBe(dings);
    expect(second.raised.map((raised) => raised.title)).toEqual(titles);
  });

  it("keeps the previous memory when an answer is missing", () => {
    const first = runAlertPoll(EMPTY_POLL_MEMORY, [punishment("1")], null, context());
    const failed = runAlertPoll(first.memory, null, null, context());
    const third = runAlertPoll(failed.memory, [punishment("1"), punishment("3")], null, context());
    expect(failed.dings).toBe(0);
    expect(third.dings).toBe(1);
  });

  it("carries the reason as detail and the label as source", () => {
    const first = runAlertPoll(EMPTY_POLL_MEMORY, [], null, context({ alerts: [alert("Kick")] }));
    const second = runAlertPoll(
      first.memory,
      [punishment("5", "Kick", "x", "")],
      null,
      context({ alerts: [alert("Kick")], serverLabel: null }),
    );
    expect(second.raised).toEqual([{ title: "Player5 was given a Kick", detail: null, source: null }]);
  });

  it("is wanted for a custom alert even with both dings off", () => {
    expect(pollWanted({ dingPunishments: false, dingShifts: false, alerts: [alert("Ban", "g1")] }, "g1")).toEqual({
      punishments: true,
      shifts: false,
    });
    expect(pollWanted({ dingPunishments: false, dingShifts: false, alerts: [alert("Ban", "g2")] }, "g1")).toEqual({
      punishments: false,
      shifts: false,
    });
  });
});
