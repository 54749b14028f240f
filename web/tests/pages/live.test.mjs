import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, startHarness } from "./harness.mjs";
import { SERVERS, signIn } from "./flows.mjs";
import { signOutThroughMenu } from "./dashboard-flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

const GUILD = SERVERS[0].id;
const opened = async () => (await h.control("streams")).opened;
const openStreams = async () => (await h.control("streams")).open.length;

async function chooseServer(app, options) {
  await h.control("seed", { servers: SERVERS });
  const page = await app.openMain(options);
  await signIn(h, app, page);
  await page.getByRole("button", { name: "Liberty County RP" }).click();
  await eventually(async () => (await openStreams()) === 1, { message: "the stream to open" });
  return page;
}

describe("live feed", () => {
  it("delivers a frame split across writes once and whole, and skips malformed frames", async () => {
    const app = await h.newApp();
    try {
      const page = await chooseServer(app);
      await h.control("stream/push", {
        pieces: [
          'event: join\ndata: {"player":{"user',
          'name":"Ava"}}\n',
          "\nevent: join\ndata: {broken\n\n",
          'data: {"a":1}\n\nevent: heartbeat\ndata: {}\n\n',
        ],
        pauseMs: 30,
      });
      await page.waitForFunction(() => window.__tavrinTest.frames.length >= 2);
      await page.waitForTimeout(100);
      assert.deepEqual(await page.evaluate(() => window.__tavrinTest.frames), [
        { event: "join", data: { player: { username: "Ava" } } },
        { event: "heartbeat", data: {} },
      ]);
      assert.equal(await page.evaluate(() => window.__tavrinTest.liveStatus.connected), true);
      const stream = (await h.requests((r) => r.path === `/v1/servers/${GUILD}/events/stream`))[0];
      assert.equal(stream.headers.accept, "text/event-stream");
      assert.equal(stream.headers["x-session"], app.native.keychain);
    } finally {
      await app.close();
    }
  });

  it("reopens after 15, 30 and 60 s, and a join frame brings the wait back to 15 s", async () => {
    const app = await h.newApp();
    try {
      const page = await chooseServer(app, { clock: true });
      const endAndWait = async (seconds) => {
        const before = await opened();
        const ended = app.native.bodiesEnded;
        await h.control("stream/end", { guildId: GUILD });
        await eventually(() => app.native.bodiesEnded > ended, { message: "the page to read the end of the stream" });
        // Two round trips: the page has taken the end and scheduled the reopen by then.
        await page.evaluate(() => undefined);
        await page.evaluate(() => undefined);
        await page.clock.runFor(seconds * 1000 - 1000);
        await page.waitForTimeout(150);
        assert.equal(await opened(), before, `still closed 1 s before ${seconds} s`);
        await page.clock.runFor(1000);
        await eventually(async () => (await opened()) === before + 1, { message: `a reopen after ${seconds} s` });
        await eventually(async () => (await openStreams()) === 1, { message: "the reopened stream" });
      };
      await endAndWait(15);
      await endAndWait(30);
      await endAndWait(60);
      await h.control("stream/push", { text: 'event: join\ndata: {"player":{"username":"Ava"}}\n\n' });
      await page.waitForFunction(() => window.__tavrinTest.frames.length === 1);
      await endAndWait(15);
    } finally {
      await app.close();
    }
  });

  it("closes the stream when the user signs out", async () => {
    const app = await h.newApp();
    try {
      const page = await chooseServer(app);
      await signOutThroughMenu(page);
      await eventually(async () => (await openStreams()) === 0, { message: "the stream to close" });
    } finally {
      await app.close();
    }
  });
});
