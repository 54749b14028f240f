import { beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryStorage, type MemoryStorage } from "../../test-support/memory-storage";

let storage: MemoryStorage;
beforeEach(() => {
  storage = installMemoryStorage();
  vi.resetModules();
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe("request cache", () => {
  it("joins a soft call to the one under way and lets a forced call replace it", async () => {
    const { shareRequest } = await import("./request-cache");
    const first = deferred<string>();
    const second = deferred<string>();
    const fetch = vi
      .fn()
      .mockReturnValueOnce(first.promise)
      .mockReturnValueOnce(second.promise)
      .mockResolvedValue("third");
    const a = shareRequest("k", fetch, false);
    const b = shareRequest("k", fetch, false);
    expect(fetch).toHaveBeenCalledTimes(1);
    const forced = shareRequest("k", fetch, true);
    expect(fetch).toHaveBeenCalledTimes(2);
    // The older call settling must not remove the newer entry.
    first.resolve("old");
    await a;
    const joined = shareRequest("k", fetch, false);
    expect(fetch).toHaveBeenCalledTimes(2);
    second.resolve("new");
    expect([await b, await forced, await joined]).toEqual(["old", "new", "new"]);
    await shareRequest("k", fetch, false);
    expect(fetch).toHaveBeenCalledTimes(3);
  });

  it("removes a failed call so the next one tries again", async () => {
    const { shareRequest } = await import("./request-cache");
    const fetch = vi.fn().mockRejectedValueOnce(new Error("down")).mockResolvedValue("up");
    await expect(shareRequest("k", fetch, false)).rejects.toThrow("down");
    await expect(shareRequest("k", fetch, false)).resolves.toBe("up");
  });

  it("persists only the views that ask for it and forgets everything on clear", async () => {
    const cache = await import("./request-cache");
    cache.writeCache("servers:1", [{ id: "a" }], true);
    cache.writeCache("snapshot:g", { players: [] }, false);
    storage.setItem("jix.session", "{}");
    expect(storage.getItem("jix.cache:servers:1")).toBe('[{"id":"a"}]');
    expect(storage.getItem("jix.cache:snapshot:g")).toBeNull();
    vi.resetModules();
    const fresh = await import("./request-cache");
    expect(fresh.readCache("servers:1", true)).toEqual([{ id: "a" }]);
    expect(fresh.readCache("servers:1", false)).toEqual([{ id: "a" }]); // now in memory
    expect(fresh.readCache("snapshot:g", true)).toBeNull();
    storage.setItem("jix.cache:broken", "{nope");
    expect(fresh.readCache("broken", true)).toBeNull();
    fresh.clearCache();
    expect(fresh.readCache("servers:1", true)).toBeNull();
    expect([...Array(storage.length).keys()].map((i) => storage.key(i))).toEqual(["jix.session"]);
  });
});
