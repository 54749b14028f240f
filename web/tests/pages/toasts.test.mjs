import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { artifactsDir, startHarness } from "./harness.mjs";
import { SERVERS, signIn } from "./flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

async function signedIn(app) {
  await h.control("seed", { servers: SERVERS });
  const page = await app.openMain();
  await signIn(h, app, page);
  await page.waitForFunction(() => window.__tavrinTest?.showToast);
  return page;
}

const stack = () => {
  const show = window.__tavrinTest.showToast;
  show({ kind: "done", meta: "Shift", title: "Shift started", body: "General duty · Liberty County RP" });
  for (let i = 0; i < 3; i += 1)
    show({
      kind: "error",
      meta: "Punishment",
      title: "Could not log the punishment",
      body: "Jix could not be reached. Check your connection.",
    });
  show({
    kind: "modcall",
    meta: "Mod call",
    title: "LateNightDriver needs a moderator",
    body: "Called from 204, Main St",
    source: "Liberty County RP",
    action: { label: "Respond", run: () => (window.__responded = true) },
  });
};

describe("toasts", () => {
  it("stacks, merges and expands on hover; saved as screenshots", async () => {
    const app = await h.newApp();
    try {
      const page = await signedIn(app);
      await page.evaluate(stack);
      const region = page.getByRole("region", { name: "Notifications" });
      await region.getByText("LateNightDriver needs a moderator").waitFor();
      await page.waitForTimeout(600);
      await page.screenshot({ path: join(artifactsDir, "toasts-collapsed.png") });
      assert.equal(await region.getByLabel("3 times").count(), 1, "three identical errors merge into one toast");

      await region.hover();
      await region.getByText("3 notifications").waitFor();
      await region.getByRole("button", { name: "Clear all" }).waitFor();
      const backdrop = await region.getByText("3 notifications").evaluate((element) => {
        for (let node = element; node; node = node.parentElement) {
          const color = getComputedStyle(node).backgroundColor;
          if (color !== "rgba(0, 0, 0, 0)")
            return { color, inStack: node.closest("section[aria-label='Notifications']") !== null };
        }
        return null;
      });
      assert.ok(
        backdrop?.inStack && backdrop.color.startsWith("rgb("),
        `the stack's header has an opaque background of its own, not the page's (${JSON.stringify(backdrop)})`,
      );
      await page.waitForTimeout(600);
      await page.screenshot({ path: join(artifactsDir, "toasts-expanded.png") });

      await region.getByText("LateNightDriver needs a moderator").hover();
      await region.getByText("From Liberty County RP").waitFor();
      await region.getByRole("button", { name: "Respond" }).click();
      assert.equal(await page.evaluate(() => window.__responded), true);
      await region.getByText("LateNightDriver needs a moderator").waitFor({ state: "detached" });

      await region.getByRole("button", { name: "Clear all" }).click();
      await region.getByText("Shift started").waitFor({ state: "detached" });
    } finally {
      await app.close();
    }
  });

  it("counts what the expanded stack hides, and renders service text as text", async () => {
    const app = await h.newApp();
    try {
      const page = await signedIn(app);
      await page.evaluate(() => {
        for (let i = 1; i <= 8; i += 1) window.__tavrinTest.showToast({ kind: "prompt", title: `Alert ${i}` });
        window.__tavrinTest.showToast({ kind: "prompt", title: '<img src=x onerror="window.__injected=1">Bob' });
      });
      const region = page.getByRole("region", { name: "Notifications" });
      await region.hover();
      await region.getByText("Newest 6 of 9").waitFor();
      await region.getByText('<img src=x onerror="window.__injected=1">Bob').waitFor();
      assert.equal(await page.evaluate(() => window.__injected), undefined);
    } finally {
      await app.close();
    }
  });

  it("writes every toast to the inbox, which another window follows", async () => {
    const app = await h.newApp();
    try {
      const page = await signedIn(app);
      const other = await app.openMain();
      await other.waitForFunction(() => window.__tavrinTest?.readInbox);
      const before = await other.evaluate(() => window.__tavrinTest.inboxChanges());
      await page.evaluate(stack);
      await other.waitForFunction((count) => window.__tavrinTest.inboxChanges() > count, before);
      const inbox = await other.evaluate(() => window.__tavrinTest.readInbox());
      assert.equal(inbox.length, 5);
      assert.deepEqual(
        { kind: inbox[0].kind, title: inbox[0].title, meta: inbox[0].meta, source: inbox[0].source },
        { kind: "modcall", title: "LateNightDriver needs a moderator", meta: "Mod call", source: "Liberty County RP" },
      );
      assert.match(inbox[0].id, /^[0-9a-f-]{36}$/);
    } finally {
      await app.close();
    }
  });
});
