import { describe, expect, it } from "vitest";
import { gameProfileUrl } from "./hosts";

describe("gameProfileUrl", () => {
  it("builds the same address from a numeric id and its text", () => {
    expect(gameProfileUrl(2001)).toBe("https://www.roblox.com/users/2001/profile");
    expect(gameProfileUrl("2001")).toBe("https://www.roblox.com/users/2001/profile");
  });

  it("keeps an id that is not a number inside its path segment", () => {
    expect(gameProfileUrl("a/b?c")).toBe("https://www.roblox.com/users/a%2Fb%3Fc/profile");
  });
});
