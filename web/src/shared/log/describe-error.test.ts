import { describe, expect, it } from "vitest";
import { ApiError, networkError } from "../api/api-error";
import { isGuardedKey } from "../shell/page-guard";
import { describeError, noticeText } from "./describe-error";

const circular: Record<string, unknown> = {};
circular.self = circular;

describe("describeError", () => {
  it.each([
    ["a web-service error", networkError(), "NETWORK_ERROR: Jix could not be reached"],
    ["a service error without a code", new ApiError(400, { detail: "Bad", code: "" } as never), "ERROR: Bad"],
    ["a service error without a detail", new ApiError(400, { code: "X" } as never), "X: "],
    ["an error object", new TypeError("x is undefined"), "TypeError: x is undefined"],
    ["an error without a message", new RangeError(), "RangeError"],
    ["a string", "Something went wrong. Try again. (E_RUNTIME)", "Something went wrong. Try again. (E_RUNTIME)"],
    ["a plain object", { a: 1 }, '{"a":1}'],
    ["undefined", undefined, "undefined"],
    ["a circular object", circular, "[object Object]"],
  ])("describes %s", (_, value, text) => expect(describeError(value)).toBe(text));

  it.each([
    [networkError(), "Jix could not be reached"],
    [new Error("disk full"), "disk full"],
    ["plain text", "plain text"],
    ["", "Jix could not be reached."],
    [null, "Jix could not be reached."],
  ])("gives the notice text of %s", (value, text) => expect(noticeText(value)).toBe(text));
});

describe("page guard keys", () => {
  const key = (
    key: string,
    modifiers: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey" | "altKey", boolean>> = {},
  ) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    altKey: false,
    ...modifiers,
  });
  it.each([
    [key("F12"), true],
    [key("I", { ctrlKey: true, shiftKey: true }), true],
    [key("j", { ctrlKey: true, altKey: true }), true],
    [key("C", { metaKey: true, shiftKey: true }), true],
    [key("u", { ctrlKey: true }), true],
    [key("U", { ctrlKey: true, shiftKey: true }), false],
    [key("u", { ctrlKey: true, altKey: true }), false],
    [key("c", { ctrlKey: true }), false],
    [key("v", { ctrlKey: true }), false],
    [key("i", { shiftKey: true }), false],
  ])("%j is swallowed: %s", (event, swallowed) => expect(isGuardedKey(event)).toBe(swallowed));
});
