import { describe, expect, it } from "vitest";
import { parseFrames } from "./parse-frames";

describe("parseFrames", () => {
  it("delivers a frame split inside its data line once, whole, after the second read", () => {
    const first = parseFrames("", 'event: join\ndata: {"player":{"user');
    expect(first.frames).toEqual([]);
    const second = parseFrames(first.rest, 'name":"Ava"}}\n\nevent: heart');
    expect(second.frames).toEqual([{ event: "join", data: { player: { username: "Ava" } } }]);
    expect(second.rest).toBe("event: heart");
  });

  it.each([
    ["a block without an event line", 'data: {"a":1}\n\n', []],
    ["a block without data", "event: join\n\n", []],
    ["data that is not JSON", "event: join\ndata: {nope\n\n", []],
    [
      "two data lines, joined without a separator",
      'event: modcall\ndata: {"a":\ndata: 1}\n\n',
      [{ event: "modcall", data: { a: 1 } }],
    ],
    [
      "a later event line wins, other lines are ignored",
      "event: a\nid: 7\nevent: b\ndata: 2\n\n",
      [{ event: "b", data: 2 }],
    ],
    ["CR LF line ends", 'event: join\r\ndata: {"x":true}\r\n\r\n', [{ event: "join", data: { x: true } }]],
  ])("handles %s", (_, text, frames) => {
    expect(parseFrames("", text).frames).toEqual(frames);
  });

  it("keeps good frames around a malformed one", () => {
    const { frames } = parseFrames("", "event: a\ndata: 1\n\nevent: b\ndata: x\n\nevent: c\ndata: 3\n\n");
    expect(frames.map((frame) => frame.event)).toEqual(["a", "c"]);
  });
});
