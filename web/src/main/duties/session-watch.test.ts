import { describe, expect, it } from "vitest";
import { sessionMark, sessionToast } from "./session-watch";

describe("session watch", () => {
  it.each([
    ["first answer only sets the mark", null, { id: "s1", state: "poll" }, null],
    [
      "none to a poll",
      { guildId: "g", mark: "none" },
      { id: "s1", state: "poll" },
      { title: "A session vote has started" },
    ],
    [
      "poll to active",
      { guildId: "g", mark: "s1:poll" },
      { id: "s1", state: "active" },
      { title: "A session has started", body: "Staff are needed in game." },
    ],
    ["unchanged", { guildId: "g", mark: "s1:poll" }, { id: "s1", state: "poll" }, null],
    ["another server's mark", { guildId: "other", mark: "none" }, { id: "s1", state: "poll" }, null],
    ["a null answer", { guildId: "g", mark: "s1:poll" }, null, null],
    ["an ended state", { guildId: "g", mark: "s1:active" }, { id: "s1", state: "ended" }, null],
  ] as const)("%s", (_name, previous, answer, toast) => expect(sessionToast(previous, "g", answer)).toEqual(toast));

  it("marks answers", () => {
    expect(sessionMark(null)).toBe("none");
    expect(sessionMark({ id: "7", state: "active" })).toBe("7:active");
  });
});
