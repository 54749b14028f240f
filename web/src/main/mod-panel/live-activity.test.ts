import { describe, expect, it } from "vitest";
import type { GameSnapshot } from "../../shared/api/records";
import { activityEntries, actorName, filterActivity, MAX_ACTIVITY_ENTRIES } from "./live-activity";

const snapshot: GameSnapshot = {
  joinLogs: [
    { at: 10, player: { username: "Alpha", id: 1 }, joined: true },
    { at: 11, player: { username: "Alpha", id: 1 }, joined: false },
  ],
  killLogs: [
    { at: 20, killer: { username: "Bravo", id: 2 }, killed: { username: "Alpha", id: 1 } },
    { at: 20, killer: { username: "Bravo", id: 2 }, killed: { username: "Alpha", id: 1 } },
    { at: 20, killer: { username: "Bravo", id: 2 }, killed: { username: "Alpha", id: 1 } },
  ],
  commandLogs: [{ at: 30, player: { username: "Remote Server", id: null }, command: ":m hello" }],
  modCalls: [
    { at: 40, caller: { username: "Charlie", id: 3 }, moderator: null },
    { at: 41, caller: { username: "", id: 4 }, moderator: { username: "Mod", id: 9 } },
  ],
  emergencyCalls: [{ at: 50, caller: { username: "Delta", id: 5 }, number: 12, description: "" }],
};

describe("live activity", () => {
  const entries = activityEntries(snapshot);

  it("orders newest first and words each kind", () => {
    expect(
      entries.map((entry) => `${actorName(entry)} ${entry.verb}${entry.target ? ` ${entry.target.username}` : ""}`),
    ).toEqual([
      "Delta called 911 (#12)",
      "Player 4 called a moderator, answered by Mod",
      "Charlie called a moderator",
      "Server ran the command",
      "Bravo killed Alpha",
      "Bravo killed Alpha",
      "Bravo killed Alpha",
      "Alpha left the server",
      "Alpha joined the server",
    ]);
    expect(entries.find((entry) => entry.kind === "calls" && entry.verb.startsWith("called 911"))?.object).toBeNull();
  });

  it("gives repeated entries distinct keys", () => {
    const keys = entries.filter((entry) => entry.kind === "kills").map((entry) => entry.key);
    expect(keys).toEqual(["kills:20:2:1:", "kills:20:2:1::1", "kills:20:2:1::2"]);
    expect(new Set(entries.map((entry) => entry.key)).size).toBe(entries.length);
  });

  it.each([
    ["all", "", 9],
    ["kills", "", 3],
    ["calls", "", 3],
    ["commands", "", 1],
    ["activity", "", 2],
    ["all", "alpha", 5],
    ["all", ":M HEL", 1],
    ["all", "answered", 1],
  ] as const)("filter %s search %j keeps %d", (filter, search, count) =>
    expect(filterActivity(entries, search, filter)).toHaveLength(count),
  );

  it("shows at most 120", () => {
    const many: GameSnapshot = {
      joinLogs: Array.from({ length: 300 }, (_, at) => ({ at, player: { username: `P${at}`, id: at }, joined: true })),
    };
    const shown = filterActivity(activityEntries(many), "", "all");
    expect(shown).toHaveLength(MAX_ACTIVITY_ENTRIES);
    expect(shown[0]?.at).toBe(299);
  });
});
