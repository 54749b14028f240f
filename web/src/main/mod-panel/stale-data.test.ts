import { describe, expect, it } from "vitest";
import { afterRefresh, FRESH, staleNoticeText, staleSince } from "./stale-data";

const at = (hours: number, minutes: number) => new Date(2026, 11, 17, hours, minutes).getTime();

describe("stale data", () => {
  it.each([
    { name: "nothing failed", lists: [{ shown: true, updatedAt: at(14, 2), unreachable: false }], since: undefined },
    {
      name: "a failing list shows nothing",
      lists: [{ shown: false, updatedAt: null, unreachable: true }],
      since: undefined,
    },
    {
      name: "two lists failed: the older data counts",
      lists: [
        { shown: true, updatedAt: at(14, 5), unreachable: true },
        { shown: true, updatedAt: at(14, 2), unreachable: true },
        { shown: true, updatedAt: at(14, 9), unreachable: false },
      ],
      since: at(14, 2),
    },
    { name: "the data's time is unknown", lists: [{ shown: true, updatedAt: null, unreachable: true }], since: null },
  ])("$name", ({ lists, since }) => {
    expect(staleSince(lists)).toBe(since);
  });

  it("keeps the time of the last success through failures and clears on the next success", () => {
    const loaded = afterRefresh(FRESH, { ok: true, at: at(14, 2) });
    const failed = afterRefresh(afterRefresh(loaded, { ok: false, unreachable: true }), {
      ok: false,
      unreachable: true,
    });
    expect(failed).toEqual({ shown: true, updatedAt: at(14, 2), unreachable: true });
    expect(afterRefresh(failed, { ok: true, at: at(14, 3) }).unreachable).toBe(false);
  });

  it("says since when", () => {
    const format = (time: number) =>
      `${new Date(time).getHours()}:${String(new Date(time).getMinutes()).padStart(2, "0")}`;
    expect(staleNoticeText(at(14, 2), format)).toBe("Can't reach Jix, showing data from 14:02");
    expect(staleNoticeText(null)).toBe("Can't reach Jix, showing earlier data");
  });
});
