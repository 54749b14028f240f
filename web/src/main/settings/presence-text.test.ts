import { describe, expect, it } from "vitest";
import { presenceText } from "./presence-text";

describe("Discord connection text", () => {
  it.each([
    [undefined, "Not connected yet."],
    [{ status: "off", detail: null }, "Not connected yet."],
    [{ status: "connecting", detail: null }, "Connecting to Discord…"],
    [{ status: "showing", detail: null }, null],
    [
      { status: "unavailable", detail: "Discord isn't open" },
      "Discord isn't open. Tavrin tries again every 30 seconds.",
    ],
    [
      { status: "unavailable", detail: "the handshake was refused" },
      "Discord didn't show it: the handshake was refused.",
    ],
    [{ status: "unavailable", detail: null }, "Discord didn't show it: unknown reason."],
  ] as const)("%j -> %j", (presence, text) => expect(presenceText(presence)).toBe(text));
});
