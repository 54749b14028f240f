import { describe, expect, it } from "vitest";
import { subscribeWithCatchUp } from "./catch-up";
import { digitChoice, overlayKeyAction, type KeyContext } from "./overlay-keys";
import { overlayWindowWidth, ResizeReporter } from "./overlay-layout";
import { INITIAL_MODEL, overlayReducer } from "./overlay-model";
import { readOverlayState } from "./overlay-state";
import { formErrorText, typeIconOf } from "./overlay-texts";
import { panelsInEffect } from "./side-panels";

const settle = () => new Promise((done) => setTimeout(done, 0));

function catchUpRig(reply: unknown) {
  let handler: (payload: unknown) => void = () => undefined;
  let resolveListen: (stop: () => void) => void = () => undefined;
  let resolveReply: (value: unknown) => void = () => undefined;
  const applied: unknown[] = [];
  let unlistened = 0;
  const stop = subscribeWithCatchUp<unknown>({
    listen: (h) => {
      handler = h;
      return new Promise((resolve) => (resolveListen = resolve));
    },
    current: () => new Promise((resolve) => (resolveReply = resolve)),
    read: (value) => (value === null ? null : value),
    apply: (value) => applied.push(value),
  });
  return {
    applied,
    unlistened: () => unlistened,
    event: (payload: unknown) => handler(payload),
    subscribed: async () => {
      resolveListen(() => (unlistened += 1));
      await settle();
    },
    answer: async () => {
      resolveReply(reply);
      await settle();
    },
    stop,
  };
}

describe("catch-up after subscribing", () => {
  it("uses the reply when no event came", async () => {
    const rig = catchUpRig("reply");
    await rig.subscribed();
    await rig.answer();
    expect(rig.applied).toEqual(["reply"]);
  });

  it("drops the reply when an event arrived after subscribing, also before the subscription settled", async () => {
    for (const early of [true, false]) {
      const rig = catchUpRig("reply");
      if (early) rig.event("event");
      await rig.subscribed();
      if (!early) rig.event("event");
      await rig.answer();
      expect(rig.applied).toEqual(["event"]);
    }
  });

  it("ignores a null reply and ends a subscription that settles after the stop", async () => {
    const rig = catchUpRig(null);
    await rig.subscribed();
    await rig.answer();
    expect(rig.applied).toEqual([]);
    const late = catchUpRig("reply");
    late.stop();
    await late.subscribed();
    await late.answer();
    expect(late.applied).toEqual([]);
    expect(late.unlistened()).toBe(1);
  });
});

describe("overlay size", () => {
  it.each([
    [false, false, 416],
    [true, false, 786],
    [false, true, 786],
    [true, true, 1156],
  ])("window width with create %s and logs %s is %i", (left, right, width) => {
    expect(overlayWindowWidth(left, right)).toBe(width);
  });

  it("reports only when the rounded height or a flag changes, and never a height of 0", () => {
    const sent: [number, boolean, boolean][] = [];
    const reporter = new ResizeReporter((...args) => sent.push(args));
    reporter.report(0, false, false);
    reporter.report(151.2, false, false);
    reporter.report(151.9, false, false);
    reporter.report(152, false, true);
    reporter.report(152, false, true);
    reporter.report(152, false, false);
    expect(sent).toEqual([
      [152, false, false],
      [152, false, true],
      [152, false, false],
    ]);
  });
});

const key = (overrides: Partial<KeyContext>): KeyContext => ({
  key: "p",
  inField: false,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  done: true,
  hasServer: true,
  panelOpen: false,
  ...overrides,
});

describe("overlay keys", () => {
  it.each<[string, Partial<KeyContext>, ReturnType<typeof overlayKeyAction>]>([
    ["Escape with no panel dismisses", { key: "Escape" }, "dismiss"],
    ["Escape with a panel closes the panels", { key: "Escape", panelOpen: true }, "close-panels"],
    ["Escape in a field still applies", { key: "Escape", inField: true, panelOpen: true }, "close-panels"],
    ["Escape before a result dismisses", { key: "Escape", done: false, hasServer: false }, "dismiss"],
    ["p toggles the create panel", { key: "p" }, "toggle-create"],
    ["P toggles the create panel", { key: "P" }, "toggle-create"],
    ["L toggles the logs panel", { key: "L" }, "toggle-logs"],
    ["p in a field types", { key: "p", inField: true }, null],
    ["Ctrl+L is not ours", { key: "l", ctrlKey: true }, null],
    ["Alt+P is not ours", { key: "p", altKey: true }, null],
    ["Meta+P is not ours", { key: "p", metaKey: true }, null],
    ["p before the result", { key: "p", done: false }, null],
    ["p without a server", { key: "p", hasServer: false }, null],
    ["other letters", { key: "x" }, null],
  ])("%s", (_name, overrides, action) => {
    expect(overlayKeyAction(key(overrides))).toBe(action);
  });

  it("digits pick an offered type only", () => {
    const plain = { inField: false, ctrlKey: false, metaKey: false, altKey: false };
    expect(digitChoice({ ...plain, key: "1" }, 3)).toBe(0);
    expect(digitChoice({ ...plain, key: "3" }, 3)).toBe(2);
    expect(digitChoice({ ...plain, key: "5" }, 3)).toBeNull();
    expect(digitChoice({ ...plain, key: "0" }, 9)).toBeNull();
    expect(digitChoice({ ...plain, key: "9" }, 9)).toBe(8);
    expect(digitChoice({ ...plain, key: "2", inField: true }, 9)).toBeNull();
    expect(digitChoice({ ...plain, key: "2", ctrlKey: true }, 9)).toBeNull();
  });
});

const done = (username: string) =>
  readOverlayState({ stage: "done", candidate: { username }, alternates: [], user: null, elapsedMs: 5, region: {} })!;

describe("overlay model", () => {
  it("a capturing stage closes the panels and renews the card; other stages keep them", () => {
    let model = overlayReducer(INITIAL_MODEL, { kind: "stage", state: done("Alpha_1") });
    model = overlayReducer(model, { kind: "toggle", panel: "logs", username: "Alpha_1" });
    expect(model.panels).toEqual({ create: false, logs: true, for: "Alpha_1" });
    const generation = model.generation;
    expect(overlayReducer(model, { kind: "stage", state: { stage: "analyzing" } }).panels.logs).toBe(true);
    const next = overlayReducer(model, { kind: "stage", state: { stage: "capturing" } });
    expect(next.panels).toEqual({ create: false, logs: false, for: null });
    expect(next.generation).toBe(generation + 1);
  });

  it("panels of another username are reset before a toggle, and count only for their username", () => {
    let model = overlayReducer(INITIAL_MODEL, { kind: "toggle", panel: "create", username: "Alpha_1" });
    model = overlayReducer(model, { kind: "toggle", panel: "logs", username: "Bravo_2" });
    expect(model.panels).toEqual({ create: false, logs: true, for: "Bravo_2" });
    expect(panelsInEffect(model.panels, { done: true, hasServer: true, username: "Alpha_1" })).toEqual({
      create: false,
      logs: false,
    });
    expect(panelsInEffect(model.panels, { done: true, hasServer: false, username: "Bravo_2" })).toEqual({
      create: false,
      logs: false,
    });
    expect(panelsInEffect(model.panels, { done: true, hasServer: true, username: "Bravo_2" })).toEqual({
      create: false,
      logs: true,
    });
  });
});

describe("overlay stage payloads", () => {
  it("reads the four stages and rejects other shapes", () => {
    expect(readOverlayState({ stage: "capturing" })).toEqual({ stage: "capturing" });
    expect(readOverlayState({ stage: "error", message: "No username found near the cursor." })).toEqual({
      stage: "error",
      message: "No username found near the cursor.",
    });
    for (const bad of [
      null,
      "done",
      { stage: "done" },
      { stage: "done", candidate: { username: "" } },
      { stage: "error" },
      { stage: "other" },
    ])
      expect(readOverlayState(bad)).toBeNull();
    const result = readOverlayState({
      stage: "done",
      candidate: { username: "Alpha_1" },
      alternates: [],
      user: { id: 42, name: "Alpha_1", avatarUrl: "" },
    });
    expect(result?.stage === "done" && result.user?.avatarUrl).toBeNull();
  });
});

describe("overlay texts", () => {
  it.each([
    ["BOLO", "bolo"],
    ["Temporary Ban", "ban"],
    ["Kick", "kick"],
    ["Verbal Warning", "warn"],
    ["Staff note", "note"],
    ["Jail", "other"],
  ])("%s gets the %s icon", (name, icon) => {
    expect(typeIconOf(name)).toBe(icon);
  });

  it("leaves a leading code out of a form error", () => {
    expect(formErrorText("RATE_LIMITED: Slow down.")).toBe("Slow down.");
    expect(formErrorText("Jix could not be reached.")).toBe("Jix could not be reached.");
  });
});
