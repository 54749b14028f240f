import { describe, expect, it } from "vitest";
import type { PunishmentRecord } from "../../shared/api/records";
import { appendPage, mergeFirstPage } from "./punishment-list";

const p = (id: number): PunishmentRecord => ({
  id: String(id),
  username: `P${id}`,
  robloxId: null,
  type: "Warning",
  reason: "r",
  proof: null,
  moderator: "m",
  moderatorId: "m",
  issuedAt: id,
  temporary: false,
  expiresAt: null,
  active: true,
  liftedEarly: false,
  previous: 0,
});
const range = (from: number, to: number) => Array.from({ length: from - to + 1 }, (_, index) => p(from - index));
const ids = (items: PunishmentRecord[]) => items.map((item) => Number(item.id));

describe("punishment list", () => {
  it("replaces the list until Load More is used", () => {
    const first = mergeFirstPage({ items: [], cursor: null, extended: false }, range(50, 26), {
      hasMore: true,
      cursor: "c1",
    });
    expect(first.cursor).toBe("c1");
    const again = mergeFirstPage(first, range(51, 27), { hasMore: true, cursor: "c2" });
    expect(ids(again.items)).toEqual(ids(range(51, 27)));
  });

  it("keeps older entries below a fresh first page after Load More", () => {
    const first = mergeFirstPage({ items: [], cursor: null, extended: false }, range(50, 26), {
      hasMore: true,
      cursor: "c1",
    });
    const more = appendPage(first, [...range(26, 1)], { hasMore: false, cursor: null });
    expect(more.items).toHaveLength(50);
    expect(more.cursor).toBeNull();
    const refreshed = mergeFirstPage(more, range(52, 28), { hasMore: true, cursor: "c9" });
    expect(ids(refreshed.items)).toEqual([...ids(range(52, 28)), ...ids(range(27, 1))]);
    expect(refreshed.cursor).toBeNull();
  });

  it("drops deleted entries newer than the page's oldest", () => {
    const state = { items: [p(5), p(4), p(3)], cursor: null, extended: true };
    expect(ids(mergeFirstPage(state, [p(5), p(3)], null).items)).toEqual([5, 3]);
  });
});
