import { describe, expect, it, vi } from "vitest";
import {
  distinctIds,
  fetchHeadshots,
  fetchMembers,
  fetchPlayerRecord,
  headshotsKey,
  playerRecordKey,
} from "./player-data";

describe("game data fetches", () => {
  it("splits 250 headshot ids into requests of 100, 100 and 50; a failing batch leaves its avatars out", async () => {
    const ids = distinctIds(Array.from({ length: 250 }, (_, i) => 1000 + i));
    const headshots = vi.fn(async (_guild: string, batch: string[]) => {
      if (batch[0] === "1100") throw new Error("down");
      return Object.fromEntries(batch.map((id) => [id, `https://tr.rbxcdn.com/${id}`]));
    });
    const map = await fetchHeadshots({ roblox: { headshots } }, "g1", ids);
    expect(headshots.mock.calls.map(([, batch]) => batch.length)).toEqual([100, 100, 50]);
    expect(Object.keys(map)).toHaveLength(150);
    expect(map["1000"]).toBe("https://tr.rbxcdn.com/1000");
    expect(map["1150"]).toBeUndefined();
  });

  it("keys views by their sorted distinct ids, and not without a guild or ids", () => {
    expect(distinctIds([3, "1", null, 3, undefined, ""])).toEqual(["1", "3"]);
    expect(headshotsKey("g", ["1", "3"])).toBe("headshots:g:1,3");
    expect(headshotsKey(null, ["1"])).toBeNull();
    expect(headshotsKey("g", [])).toBeNull();
    expect(playerRecordKey("g", "Ava", null)).toBe("g:Ava:");
    expect(playerRecordKey("g", "Ava", 55)).toBe("g:Ava:55");
    expect(playerRecordKey("g", null, 55)).toBeNull();
  });

  it("finds the live player by id when given, else by name ignoring case, and reads the playtime", async () => {
    const players = [
      { username: "ava_b", id: 12 },
      { username: "Ava", id: 34 },
    ];
    const playtime = vi.fn(async (_guild: string, id: string) => ({
      totalSeconds: Number(id),
      inServer: true,
      liveSeconds: 1,
    }));
    const api = {
      punishments: { list: vi.fn(async () => ({ items: [{ id: "p1" }], page: null })) },
      erlc: { players: vi.fn(async () => players) },
      playtime: { player: playtime },
    } as never;
    const byName = await fetchPlayerRecord(api, "g", "AVA", null);
    expect(byName.live?.id).toBe(34);
    expect(byName.playtime?.totalSeconds).toBe(34);
    const byId = await fetchPlayerRecord(api, "g", "Ava", 12);
    expect(byId.live?.username).toBe("ava_b");
    expect(playtime).toHaveBeenLastCalledWith("g", "12");
  });

  it("counts failed players and playtime calls as none, but fails when the punishments fail", async () => {
    const failing = vi.fn(async () => {
      throw new Error("down");
    });
    const api = (punishments: unknown) =>
      ({ punishments: { list: punishments }, erlc: { players: failing }, playtime: { player: failing } }) as never;
    const record = await fetchPlayerRecord(
      api(async () => ({ items: [], page: null })),
      "g",
      "Ava",
      9,
    );
    expect(record).toEqual({ punishments: [], playtime: null, live: null });
    await expect(fetchPlayerRecord(api(failing), "g", "Ava", 9)).rejects.toThrow("down");
  });

  it("asks for every member at once and leaves out those that fail", async () => {
    const get = vi.fn(async (_guild: string, id: string) => {
      if (id === "2") throw new Error("gone");
      return { id, displayName: `m${id}`, avatar: null };
    });
    expect(await fetchMembers({ members: { get } }, "g", ["1", "2", "3"])).toEqual({
      "1": { id: "1", displayName: "m1", avatar: null },
      "3": { id: "3", displayName: "m3", avatar: null },
    });
  });
});
