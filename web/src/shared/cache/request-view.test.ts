import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryStorage } from "../../test-support/memory-storage";
import type { ViewEnvironment } from "./request-view";

function environment() {
  let visible = true;
  const wakers = new Set<() => void>();
  const env: ViewEnvironment = {
    isVisible: () => visible,
    onWake: (listener) => {
      wakers.add(listener);
      return () => wakers.delete(listener);
    },
    setInterval: (run, ms) => setInterval(run, ms),
    clearInterval: (timer) => clearInterval(timer as ReturnType<typeof setInterval>),
  };
  return {
    env,
    hide: () => (visible = false),
    wake: (nowVisible = true) => {
      visible = nowVisible;
      for (const waker of [...wakers]) waker();
    },
    wakers,
  };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

let cache: typeof import("./request-cache");
let RequestView: typeof import("./request-view").RequestView;
let networkError: typeof import("../api/api-error").networkError;
beforeEach(async () => {
  vi.useFakeTimers();
  installMemoryStorage();
  vi.resetModules();
  cache = await import("./request-cache");
  ({ RequestView } = await import("./request-view"));
  ({ networkError } = await import("../api/api-error"));
});
afterEach(() => {
  vi.useRealTimers();
});

describe("request view", () => {
  it("calls on its interval only while visible, and at once when the page shows again", async () => {
    const e = environment();
    const fetch = vi.fn(async () => ["a"]);
    const view = new RequestView<string[]>(e.env);
    view.setFetch(fetch);
    view.show("snapshot:g", 10_000, false);
    await vi.advanceTimersByTimeAsync(0);
    expect(fetch).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fetch).toHaveBeenCalledTimes(2);
    e.hide();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetch).toHaveBeenCalledTimes(2);
    e.wake(true);
    expect(fetch).toHaveBeenCalledTimes(3);
    view.stop();
    await vi.advanceTimersByTimeAsync(60_000);
    e.wake(true);
    expect(fetch).toHaveBeenCalledTimes(3);
    expect(e.wakers.size).toBe(0);
  });

  it("lets only the newest call update it: an older, slower reply never overwrites a newer one", async () => {
    const e = environment();
    const slow = deferred<string>();
    const fast = deferred<string>();
    const view = new RequestView<string>(e.env);
    view.setFetch(() => slow.promise);
    view.show("k", null, false);
    view.setFetch(() => fast.promise);
    view.call(true);
    fast.resolve("new");
    await vi.advanceTimersByTimeAsync(0);
    expect(view.getState()).toEqual({
      key: "k",
      data: "new",
      error: null,
      loading: false,
      updatedAt: expect.any(Number),
      unreachable: false,
    });
    slow.resolve("old");
    await vi.advanceTimersByTimeAsync(0);
    expect(view.getState().data).toBe("new");
    expect(cache.readCache("k", false)).toBe("old"); // the cache still learns every result
  });

  it("keeps the shown data when a refresh fails and shows the failure text beside it", async () => {
    const e = environment();
    const view = new RequestView<string[]>(e.env);
    view.setFetch(async () => ["shift 1", "shift 2"]);
    view.show("shifts:g:u", null, false);
    await vi.advanceTimersByTimeAsync(0);
    const shownAt = view.getState().updatedAt;
    expect(shownAt).toEqual(expect.any(Number));
    view.setFetch(async () => Promise.reject(networkError()));
    view.call(true);
    expect(view.getState().loading).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(view.getState()).toEqual({
      key: "shifts:g:u",
      data: ["shift 1", "shift 2"],
      error: "Jix could not be reached",
      loading: false,
      updatedAt: shownAt,
      unreachable: true,
    });
  });

  it("refreshes silently behind shown data and shows a persisted result before the first call returns", async () => {
    cache.writeCache("punishment-types:g", [{ name: "Ban" }], true);
    vi.resetModules();
    cache = await import("./request-cache");
    ({ RequestView } = await import("./request-view"));
    const e = environment();
    const pending = deferred<{ name: string }[]>();
    const view = new RequestView<{ name: string }[]>(e.env);
    view.setFetch(() => pending.promise);
    view.show("punishment-types:g", null, true);
    expect(view.getState().data).toEqual([{ name: "Ban" }]);
    const states: boolean[] = [];
    view.subscribe(() => states.push(view.getState().loading));
    e.wake(true); // a soft call behind data already shown
    pending.resolve([{ name: "Ban" }, { name: "Kick" }]);
    await vi.advanceTimersByTimeAsync(0);
    expect(states).toEqual([false]);
    expect(view.getState().data).toHaveLength(2);
  });

  it("drops a reply for a key it no longer shows, and goes idle for a null key", async () => {
    const e = environment();
    const first = deferred<string>();
    const view = new RequestView<string>(e.env);
    view.setFetch(() => first.promise);
    view.show("a", null, false);
    view.show(null, null, false);
    first.resolve("late");
    await vi.advanceTimersByTimeAsync(0);
    expect(view.getState()).toEqual({
      key: null,
      data: null,
      error: null,
      loading: false,
      updatedAt: null,
      unreachable: false,
    });
    view.call(true);
    expect(view.getState().loading).toBe(false);
  });

  it("shares one soft call between two views of the same key", async () => {
    const e = environment();
    const fetch = vi.fn(async () => 1);
    const one = new RequestView<number>(e.env);
    const two = new RequestView<number>(e.env);
    one.setFetch(fetch);
    two.setFetch(fetch);
    one.show("snapshot:g", null, false);
    two.show("snapshot:g", null, false);
    await vi.advanceTimersByTimeAsync(0);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect([one.getState().data, two.getState().data]).toEqual([1, 1]);
  });
});
