import { describe, expect, it } from "vitest";
import {
  evidenceProblem,
  inGameActionFor,
  inGameCommand,
  isOpenableLink,
  isValidUsername,
  singleLineReason,
  usernameProblem,
} from "./player-name";

describe("player-name rule", () => {
  it.each([
    ["abc", true],
    ["Kestrel_Nine", true],
    ["a".repeat(20), true],
    ["a".repeat(21), false],
    ["ab", false],
    ["a_b_c", false],
    ["_abc", false],
    ["abc_", false],
    ["ab-c", false],
    ["ab c", false],
    ["äbc", false],
  ])("%s -> %s", (name, valid) => expect(isValidUsername(name)).toBe(valid));
});

describe("username hints", () => {
  it.each([
    ["", null],
    ["ab", "Roblox usernames are at least 3 characters."],
    ["_abc", "Roblox usernames cannot start or end with an underscore."],
    ["a_b_c", "Roblox usernames have at most one underscore."],
    ["ab-cd", null],
    ["Kestrel_Nine", null],
  ])("%j -> %j", (text, hint) => expect(usernameProblem(text)).toBe(hint));
});

describe("evidence", () => {
  it.each([
    ["", null],
    ["https://clips.example/abc", null],
    ["HTTP://clips.example/abc", null],
    ["clips.example/abc", "Evidence has to be an http or https link."],
    ["https://", "Evidence has to be an http or https link."],
    ["https://a b", "Evidence has to be an http or https link."],
    ["javascript:alert(1)", "Evidence has to be an http or https link."],
  ])("%j -> %j", (text, problem) => expect(evidenceProblem(text)).toBe(problem));

  it.each([
    ["https://clips.example/abc", true],
    ["http://clips.example/abc", false],
    ["javascript:alert(1)", false],
    [null, false],
  ])("opens %j: %s", (link, open) => expect(isOpenableLink(link)).toBe(open));
});

describe("in-game command", () => {
  it("collapses line breaks and runs of blanks", () => {
    expect(singleLineReason("  spam\n:ban Someone_Else x\r\n\tagain  ")).toBe("spam :ban Someone_Else x again");
    expect(singleLineReason("a\u2028b\u0000c")).toBe("a b c");
  });

  it.each([
    ["kick", "Kestrel_Nine", "RDM at spawn", ":kick Kestrel_Nine RDM at spawn"],
    ["ban", "Kestrel_Nine", "line one\n:kick Other", ":ban Kestrel_Nine line one :kick Other"],
    ["kick", "bad name", "reason", null],
    ["kick", "Kestrel\nNine", "reason", null],
    ["kick", "Kestrel_Nine", " \n ", null],
  ] as const)("%s %j %j -> %j", (action, name, reason, command) => {
    const result = inGameCommand(action, name, reason);
    expect(result).toBe(command);
    if (result) expect(result).not.toMatch(/[\r\n]/);
  });

  it.each([
    ["Kick", "admin", "kick"],
    ["ban", "management", "ban"],
    ["Ban", "staff", null],
    ["Warning", "admin", null],
  ])("%s on %s -> %j", (type, tier, action) => expect(inGameActionFor(type, tier)).toBe(action));
});
