import { describe, expect, it } from "vitest";
import { avatarUrl, serverIconUrl } from "./discord-images";
import { initials, punishmentTone } from "./names";
import { locationText, permissionText, teamLabel, teamLine, teamTone } from "./team";
import { accountAge, clockText, durationText, relativeTime, shiftElapsed } from "./time";

const NOW = Date.parse("2026-06-01T12:00:00Z");
const DAY = 86_400_000;

describe("formatting", () => {
  it.each([
    [3725, "1:02:05"],
    [65, "1:05"],
    [-3, "0:00"],
    [59.9, "0:59"],
    [36_000, "10:00:00"],
    [Number.NaN, "0:00"],
  ])("clockText(%s) is %s", (seconds, text) => expect(clockText(seconds)).toBe(text));

  it.each([
    [7200, "2h"],
    [7260, "2h 1m"],
    [59, "0m"],
    [600, "10m"],
  ])("durationText(%s) is %s", (seconds, text) => expect(durationText(seconds)).toBe(text));

  it.each([
    [90, "1m ago"],
    [-30, "just now"],
    [59, "just now"],
    [3_600 * 5, "5h ago"],
    [86_400 * 3, "3d ago"],
    [604_800 * 2 + 5, "2w ago"],
  ])("relativeTime of %s seconds ago is %s", (ago, text) => expect(relativeTime(NOW / 1000 - ago, NOW)).toBe(text));

  it.each([
    [400, "13 months"],
    [800, "2 years"],
    [0.5, "today"],
    [1, "1 day"],
    [44, "44 days"],
    [45, "1 month"],
  ])("accountAge of %s days is %s", (days, text) =>
    expect(accountAge(new Date(NOW - days * DAY).toISOString(), NOW)).toBe(text),
  );

  it.each([[null], ["not a date"], [new Date(NOW + DAY).toISOString()]])("accountAge(%s) is null", (created) =>
    expect(accountAge(created, NOW)).toBeNull(),
  );

  it("computes a shift's elapsed time", () => {
    const shift = {
      onBreak: false,
      durationSeconds: 50,
      startedAt: NOW / 1000 - 1000,
      breakSeconds: 100,
      addedSeconds: 30,
      removedSeconds: 10,
    };
    expect(shiftElapsed(shift, NOW)).toBe(920);
    expect(shiftElapsed({ ...shift, onBreak: true }, NOW)).toBe(50);
    expect(shiftElapsed({ ...shift, removedSeconds: 5000 }, NOW)).toBe(0);
    expect(shiftElapsed(null, NOW)).toBe(0);
  });

  it.each([
    ["Police", "1A-12", "Law Enforcement (P) - 1A-12"],
    ["SHERIFF", " ", "Law Enforcement (S)"],
    ["Fire", null, "Fire"],
    [null, "C-1", "No team - C-1"],
  ])("teamLine(%s, %s) is %s", (team, callsign, text) => expect(teamLine(team, callsign)).toBe(text));

  it("maps teams to tones and labels", () => {
    expect([teamTone("Police"), teamTone(" DOT "), teamTone("Civilian"), teamTone(null), teamTone("Jail")]).toEqual([
      "police",
      "dot",
      "civilian",
      "civilian",
      "jail",
    ]);
    expect([teamLabel(" sheriff "), teamLabel("  "), teamLabel("Fire")]).toEqual(["Law Enforcement", null, "Fire"]);
  });

  it.each([
    [{ postal: "204", street: "Main St" }, "204, Main St"],
    [{ street: "Main St" }, "Main St"],
    [{ postal: 204 }, "Postal 204"],
    [{}, null],
    [null, null],
  ])("locationText(%j) is %s", (location, text) => expect(locationText(location)).toBe(text));

  it("shows permissions without their first 'Server '", () => {
    expect([
      permissionText("Server Administrator"),
      permissionText(null),
      permissionText("Server Owner Server "),
    ]).toEqual(["Administrator", "Normal", "Owner Server"]);
  });

  it.each([
    ["Permanent Ban", "bad"],
    ["BOLO", "bad"],
    ["Staff Termination", "bad"],
    ["Strike 2", "warn"],
    ["Kick", "warn"],
    ["Note", "neutral"],
  ])("punishmentTone(%s) is %s", (type, tone) => expect(punishmentTone(type)).toBe(tone));

  it.each([
    ["Mira Kowalski Jr", "MK"],
    ["ava", "A"],
    ["  ", "?"],
    [null, "?"],
  ])("initials(%s) is %s", (name, text) => expect(initials(name)).toBe(text));

  it("builds Discord image URLs", () => {
    expect(serverIconUrl({ id: "9", icon: "a_12ab" })).toBe("https://cdn.discordapp.com/icons/9/a_12ab.gif?size=128");
    expect(serverIconUrl({ id: "9", icon: "12ab" }, 64)).toBe("https://cdn.discordapp.com/icons/9/12ab.png?size=64");
    expect(avatarUrl({ id: "7", avatar: "ff" })).toBe("https://cdn.discordapp.com/avatars/7/ff.png?size=64");
    expect(avatarUrl({ id: "7", avatar: null })).toBeNull();
  });
});
