import { describe, expect, it } from "vitest";
import type { HistoryEntry } from "../native/records";
import { countLine, csvField, exportHistory, historyCsv, visibleHistory } from "./history-view";

const entry = (username: string, fields: Partial<HistoryEntry> = {}): HistoryEntry => ({
  id: username.toLowerCase(),
  username,
  displayName: null,
  userId: null,
  avatarUrl: null,
  hasVerifiedBadge: false,
  isBanned: false,
  created: null,
  verified: false,
  score: 0.9,
  captures: 1,
  firstSeen: 100,
  lastSeen: 100,
  ...fields,
});

describe("CSV fields", () => {
  it.each([
    [null, ""],
    [undefined, ""],
    [42, "42"],
    [true, "true"],
    ["plain", "plain"],
    ["=HYPERLINK(1)", "'=HYPERLINK(1)"],
    ["+1", "'+1"],
    ["-1", "'-1"],
    ["@sum", "'@sum"],
    ["\tx", "'\tx"],
    ["Smith, John", '"Smith, John"'],
    ['say "hi"', '"say ""hi"""'],
    ["two\nlines", '"two\nlines"'],
    ["=a,b", `"'=a,b"`],
  ])("%j -> %j", (value, field) => expect(csvField(value)).toBe(field));

  it("writes the header and one line per entry", () => {
    const csv = historyCsv([
      entry("Kestrel_Nine", { displayName: "=cmd", userId: 7, verified: true, captures: 3, firstSeen: 1, lastSeen: 2 }),
      entry("Plain", { displayName: "Doe, Jane" }),
    ]);
    expect(csv).toBe(
      [
        "username,display_name,user_id,verified,terminated,captures,first_seen,last_seen",
        "Kestrel_Nine,'=cmd,7,true,false,3,1,2",
        'Plain,"Doe, Jane",,false,false,1,100,100',
      ].join("\n"),
    );
  });

  it("exports usernames and indented JSON", () => {
    const list = [entry("A1b"), entry("C2d")];
    expect(exportHistory(list, "usernames")).toBe("A1b\nC2d");
    expect(exportHistory(list, "json")).toBe(JSON.stringify(list, null, 2));
  });
});

describe("visible history", () => {
  const list = [
    entry("zed", { lastSeen: 300, captures: 1, verified: true }),
    entry("Émile", { lastSeen: 100, captures: 5, isBanned: true }),
    entry("adam", { lastSeen: 200, captures: 5, displayName: "Captain" }),
  ];
  it.each([
    ["recent", "all", "", ["zed", "adam", "Émile"]],
    ["seen", "all", "", ["adam", "Émile", "zed"]],
    ["name", "all", "", ["adam", "Émile", "zed"]],
    ["recent", "verified", "", ["zed"]],
    ["recent", "unverified", "", ["adam", "Émile"]],
    ["recent", "banned", "", ["Émile"]],
    ["recent", "all", " capt ", ["adam"]],
  ] as const)("%s / %s / %j", (sort, filter, search, names) =>
    expect(visibleHistory(list, search, sort, filter).map((item) => item.username)).toEqual(names),
  );

  it("counts", () => {
    expect(countLine(1, 1)).toBe("1 capture");
    expect(countLine(10, 10)).toBe("10 captures");
    expect(countLine(3, 10)).toBe("Showing 3 of 10");
  });
});
