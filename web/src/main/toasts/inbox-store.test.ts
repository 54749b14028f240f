import { beforeEach, describe, expect, it, vi } from "vitest";
import { installMemoryStorage, type MemoryStorage } from "../../test-support/memory-storage";

let storage: MemoryStorage;
beforeEach(() => {
  storage = installMemoryStorage();
  vi.resetModules();
});

describe("inbox", () => {
  it("keeps the 200 newest entries, newest first", async () => {
    const inbox = await import("./inbox-store");
    for (let i = 1; i <= 201; i += 1) inbox.addToInbox({ title: `n${i}`, kind: "prompt", source: "Liberty" });
    const list = inbox.readInbox();
    expect(list).toHaveLength(200);
    expect(list[0]).toMatchObject({ title: "n201", kind: "prompt", source: "Liberty", meta: null, body: null });
    expect(list.at(-1)?.title).toBe("n2");
    expect(JSON.parse(storage.getItem("jix.notifications") ?? "[]")).toHaveLength(200);
  });

  it("leaves out stored entries without a text id, a text title or a numeric at", async () => {
    const { parseInbox } = await import("./inbox-store");
    const stored = [
      { id: "1", title: "kept", at: 5, kind: "done" },
      { id: "2", title: "no time" },
      { id: 3, title: "numeric id", at: 5 },
      { id: "4", title: "text time", at: "5" },
      null,
      "text",
    ];
    expect(parseInbox(JSON.stringify(stored)).map((entry) => entry.title)).toEqual(["kept"]);
    expect(parseInbox('{"not":"an array"}')).toEqual([]);
    expect(parseInbox("{broken")).toEqual([]);
    expect(parseInbox(null)).toEqual([]);
  });

  it("tells subscribers about adds and clears", async () => {
    const inbox = await import("./inbox-store");
    const seen: number[] = [];
    inbox.subscribeInbox(() => seen.push(inbox.readInbox().length));
    inbox.addToInbox({ title: "a" });
    inbox.clearInbox();
    expect(seen).toEqual([1, 0]);
  });
});
