import { describe, expect, it } from "vitest";
import { matchingSuggestions } from "./suggestion-input";

const players = ["RoadRunner88", "Kestrel_Nine", "roadie", "EmberFox", "RoadRunner88"];

describe("matchingSuggestions", () => {
  it.each([
    { typed: "", shown: [] },
    { typed: "  ", shown: [] },
    { typed: "road", shown: ["RoadRunner88", "roadie"] },
    { typed: "NINE", shown: ["Kestrel_Nine"] },
    { typed: "emberfox", shown: [] }, // already one of them: nothing left to pick
    { typed: "zz", shown: [] },
  ])("'$typed' shows $shown", ({ typed, shown }) => {
    expect(matchingSuggestions(typed, players)).toEqual(shown);
  });

  it("shows at most the limit", () => {
    expect(matchingSuggestions("a", ["a1", "a2", "a3"], 2)).toEqual(["a1", "a2"]);
  });
});
