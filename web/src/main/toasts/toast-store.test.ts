import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToastStore } from "./toast-store";
import { layoutStack } from "./toast-layout";

const clock = {
  now: () => Date.now(),
  setTimeout: (run: () => void, ms: number) => setTimeout(run, ms),
  clearTimeout: (timer: unknown) => clearTimeout(timer as ReturnType<typeof setTimeout>),
};

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("toast stack", () => {
  it("merges three identical errors into one toast with the count 3 that leaves 7 s after the third", () => {
    const store = new ToastStore(clock);
    store.show({ kind: "error", title: "Could not save" });
    vi.advanceTimersByTime(400);
    store.show({ kind: "error", title: "Could not save" });
    vi.advanceTimersByTime(400);
    store.show({ kind: "error", title: "Could not save", body: "newest body" });
    expect(store.state().toasts).toHaveLength(1);
    expect(store.state().toasts[0]).toMatchObject({ count: 3, body: "newest body", key: "error||Could not save" });
    vi.advanceTimersByTime(6_999);
    expect(store.state().toasts).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(store.state().toasts).toHaveLength(0);
  });

  it("keeps toasts of other kinds or meta apart and moves a merged one to the front", () => {
    const store = new ToastStore(clock);
    store.show({ title: "Shift started" });
    store.show({ title: "Shift started", meta: "Liberty" });
    store.show({ kind: "prompt", title: "Shift started" });
    store.show({ title: "Shift started" });
    expect(store.state().toasts.map((toast) => toast.key)).toEqual([
      "done||Shift started",
      "prompt||Shift started",
      "done|Liberty|Shift started",
    ]);
  });

  it.each([
    ["done", 4_500],
    ["prompt", 12_000],
    ["error", 7_000],
    ["modcall", 12_000],
  ] as const)("shows a %s toast for %i ms", (kind, ms) => {
    const store = new ToastStore(clock);
    store.show({ kind, title: "t" });
    vi.advanceTimersByTime(ms - 1);
    expect(store.state().toasts).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(store.state().toasts).toHaveLength(0);
  });

  it("holds every timer while hovered, then gives each at least 1.2 s more", () => {
    const store = new ToastStore(clock);
    store.show({ title: "a" });
    vi.advanceTimersByTime(4_000);
    store.show({ kind: "prompt", title: "b" });
    store.pointerEntered();
    expect(store.state().expanded).toBe(true);
    store.show({ kind: "error", title: "c" }); // arrives while paused
    vi.advanceTimersByTime(60_000);
    expect(store.state().toasts).toHaveLength(3);
    store.pointerLeft();
    expect(store.state().expanded).toBe(false);
    vi.advanceTimersByTime(1_199);
    expect(store.state().toasts.map((toast) => toast.title)).toEqual(["c", "b", "a"]);
    vi.advanceTimersByTime(1);
    expect(store.state().toasts.map((toast) => toast.title)).toEqual(["c", "b"]);
    vi.advanceTimersByTime(7_000 - 1_200);
    expect(store.state().toasts.map((toast) => toast.title)).toEqual(["b"]);
  });

  it("keeps 30 toasts, dropping the oldest with its timer", () => {
    const store = new ToastStore(clock);
    for (let i = 1; i <= 31; i += 1) store.show({ title: `t${i}` });
    const titles = store.state().toasts.map((toast) => toast.title);
    expect(titles).toHaveLength(30);
    expect(titles.at(-1)).toBe("t2");
    expect(titles[0]).toBe("t31");
  });

  it("collapses when the last toast goes while expanded, and clears", () => {
    const store = new ToastStore(clock);
    const id = store.show({ title: "a" });
    store.pointerEntered();
    store.dismiss(id);
    expect(store.state()).toEqual({ toasts: [], expanded: false });
    store.show({ title: "b" });
    store.show({ title: "c" });
    store.pointerEntered();
    store.clear();
    expect(store.state()).toEqual({ toasts: [], expanded: false });
    vi.advanceTimersByTime(10_000);
  });

  it("does not expand an empty stack", () => {
    const store = new ToastStore(clock);
    store.pointerEntered();
    expect(store.state().expanded).toBe(false);
  });
});

describe("stack layout", () => {
  it("peeks two toasts behind the newest while collapsed", () => {
    const layout = layoutStack([60, 80, 70, 50], false, 3, 6);
    expect(layout.height).toBe(70);
    expect(
      layout.placements.map((placement) => [
        placement.bottom,
        placement.scale,
        placement.visible,
        placement.clipHeight,
      ]),
    ).toEqual([
      [0, 1, true, null],
      [5, 0.94, true, 60],
      [10, 0.88, true, 60],
      [0, 0.82, false, 60],
    ]);
  });

  it("stacks six toasts in a column with a header when expanded, 56 px while unmeasured", () => {
    const heights = [60, undefined, 70, 60, 60, 60, 60];
    const layout = layoutStack(heights, true, 3, 6);
    expect(layout.placements.slice(0, 3).map((placement) => placement.bottom)).toEqual([0, 68, 132]);
    expect(layout.placements[6]?.visible).toBe(false);
    expect(layout.height).toBe(60 + 56 + 70 + 60 * 3 + 8 * 5 + 44);
  });
});
