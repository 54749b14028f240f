import { describe, expect, it } from "vitest";
import { copiedText, noticeLines } from "./notice-lines";

const line = (at: number, target: string, message: string) => ({ at, level: "WARN", target, message });

describe("notice lines", () => {
  const entries = [
    line(1000, "notice", "Discord isn't open"),
    line(2000, "webview", "[notice] Couldn't start your shift: Jix could not be reached."),
    line(3000, "webview", "[api] GET /v1/x failed: 0 NETWORK_ERROR"),
    line(4000, "webview", "prefix [notice] [notice] nested"),
  ];

  it("keeps notices, newest first, without the scope", () => {
    expect(noticeLines(entries, "").map((entry) => entry.text)).toEqual([
      "[notice] nested",
      "Couldn't start your shift: Jix could not be reached.",
      "Discord isn't open",
    ]);
  });

  it("searches ignoring case", () => {
    expect(noticeLines(entries, "DISCORD").map((entry) => entry.text)).toEqual(["Discord isn't open"]);
  });

  it("copies with ISO times", () => {
    expect(copiedText(noticeLines(entries.slice(0, 1), ""))).toBe("1970-01-01T00:00:01.000Z Discord isn't open");
  });
});
