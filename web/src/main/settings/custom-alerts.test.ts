import { describe, expect, it } from "vitest";
import type { CustomAlert } from "../native/records";
import { alertProblem, alertTitle, canAddAlert, makeAlertId, MAX_CUSTOM_ALERTS } from "./custom-alerts";

const join = (value: string, guildId = "g1"): CustomAlert => ({
  id: `al_${value}`,
  kind: "join",
  value,
  enabled: true,
  guildId,
  server: "River City",
});

describe("custom alerts", () => {
  it("makes ids of the native side's alphabet", () => {
    const id = makeAlertId(1_700_000_000_000, 0.5);
    expect(id).toMatch(/^al_[0-9a-z]+$/);
    expect(id.startsWith(`al_${(1_700_000_000_000).toString(36)}`)).toBe(true);
    expect(id.length).toBeLessThanOrEqual(40);
  });

  it.each([
    ["a bad join name", "join", "ab", [], "Roblox usernames are 3 to 20 letters, numbers or underscores."],
    ["a duplicate for the same server", "join", "some_player", [join("Some_Player")], "You already have that alert."],
    ["the same name for another server", "join", "Some_Player", [join("Some_Player", "g2")], null],
    [
      "a duplicate punishment type",
      "punishment",
      "ban",
      [{ ...join("Ban"), kind: "punishment" }],
      "You already have that alert.",
    ],
    ["empty", "join", "", [], null],
    // One name rule with the punishment forms.
    ["a leading underscore", "join", "_abc", [], "Roblox usernames cannot start or end with an underscore."],
    ["two underscores", "join", "a_b_c", [], "Roblox usernames have at most one underscore."],
  ] as const)("%s", (_name, kind, value, alerts, problem) =>
    expect(alertProblem(kind, value, "g1", alerts)).toBe(problem),
  );

  it("refuses a 26th alert and anything without a server", () => {
    const many = Array.from({ length: MAX_CUSTOM_ALERTS }, (_, index) => join(`Player${index}`));
    expect(canAddAlert("join", "Another", "g1", many)).toBe(false);
    expect(canAddAlert("join", "Another", "g1", many.slice(1))).toBe(true);
    expect(canAddAlert("join", "Another", null, [])).toBe(false);
    expect(canAddAlert("join", "a-b", "g1", [])).toBe(false);
    for (const name of ["_abc", "abc_", "a_b_c"]) expect(canAddAlert("join", name, "g1", [])).toBe(false);
    expect(canAddAlert("join", "Some_Player", "g1", [])).toBe(true);
  });

  it("titles alerts", () => {
    expect(alertTitle(join("Some_Player"))).toBe("Some_Player joins River City");
    expect(alertTitle({ kind: "punishment", value: "Ban", server: "" })).toBe("A Ban is logged in any server");
  });
});
