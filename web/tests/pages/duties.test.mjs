import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, startHarness } from "./harness.mjs";
import { GUILD, gameData, openSignedIn, punishment, splashGone, splashGoneOnClock } from "./dashboard-flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

const toast = (page, title) => page.locator("section[aria-label='Notifications']").getByText(title, { exact: true });

/** Records every tone the page schedules and lets the test decide whether the page has focus. */
async function spyOnSoundAndFocus(app) {
  await app.context.addInitScript(() => {
    window.__tones = [];
    window.__testFocus = true;
    document.hasFocus = () => window.__testFocus;
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      // Times are recorded against the moment the page read the context's clock.
      get currentTime() {
        this.__read = super.currentTime;
        return this.__read;
      }
      createOscillator() {
        const oscillator = super.createOscillator();
        const start = oscillator.start.bind(oscillator);
        oscillator.start = (at) => {
          window.__tones.push({
            type: oscillator.type,
            frequency: oscillator.frequency.value,
            delay: Math.round((at - this.__read) * 1000) / 1000,
            ramps: oscillator.__ramps ?? [],
          });
          start(at);
        };
        return oscillator;
      }
      createGain() {
        const node = super.createGain();
        const ramps = [];
        for (const name of ["setValueAtTime", "linearRampToValueAtTime", "exponentialRampToValueAtTime"]) {
          const real = node.gain[name].bind(node.gain);
          node.gain[name] = (value, at) => {
            ramps.push([name, Math.round(value * 1e6) / 1e6, Math.round((at - this.__read) * 1000) / 1000]);
            return real(value, at);
          };
        }
        const connect = node.connect.bind(node);
        node.connect = (target) => connect(target);
        node.__ramps = ramps;
        return node;
      }
    };
    // Ties each oscillator to the gain it feeds, so a tone carries its envelope.
    const connect = AudioNode.prototype.connect;
    AudioNode.prototype.connect = function (target, ...rest) {
      if (this instanceof OscillatorNode && target && target.__ramps) this.__ramps = target.__ramps;
      return connect.call(this, target, ...rest);
    };
  });
}

const tones = (page) =>
  page.evaluate(() => window.__tones.map(({ frequency, delay, ramps }) => ({ frequency, delay, ramps })));

describe("page duties", () => {
  it("dings once for a punishment by someone else, never in the first poll, and raises custom alerts", async () => {
    const app = await h.newApp();
    try {
      await spyOnSoundAndFocus(app);
      const data = gameData();
      const page = await openSignedIn(h, app, { guildId: GUILD, clock: true, guilds: { [GUILD]: data } });
      await eventually(async () => (await page.locator(".fixed [role='status'][aria-live='polite']").count()) === 1, {
        message: "the splash",
      });
      await page.clock.runFor(5_100);
      await splashGoneOnClock(page);
      await eventually(
        async () =>
          (await h.requests((r) => r.path === `/v1/servers/${GUILD}/punishments` && r.query === "?limit=10")).length >=
          1,
        { message: "the first poll" },
      );
      assert.deepEqual(await tones(page), [], "nothing is new in the first poll");

      const mine = punishment(20, { moderatorId: "310000000000000001", username: "MyOwnLog" });
      const theirs = punishment(21, { username: "TheirLog" });
      await h.control("seed", { guilds: { [GUILD]: { punishments: [theirs, mine, ...data.punishments] } } });
      await page.clock.runFor(20_000);
      await eventually(async () => (await tones(page)).length === 2, { message: "one ding" });
      assert.deepEqual(await tones(page), [
        {
          frequency: 1318.5,
          delay: 0.02,
          ramps: [
            ["setValueAtTime", 0, 0.02],
            ["linearRampToValueAtTime", 0.15, 0.035],
            ["exponentialRampToValueAtTime", 0.0001, 0.92],
          ],
        },
        {
          frequency: 2637,
          delay: 0.02,
          ramps: [
            ["setValueAtTime", 0, 0.02],
            ["linearRampToValueAtTime", 0.0375, 0.035],
            ["exponentialRampToValueAtTime", 0.0001, 0.47],
          ],
        },
      ]);

      app.desktop.settings.behaviour.dingPunishments = false;
      app.desktop.settings.behaviour.alerts = [
        { id: "al_ban", kind: "punishment", value: " ban ", enabled: true, guildId: "", server: "" },
      ];
      await page.clock.runFor(2_000);
      const ban = punishment(22, { type: "Ban", username: "Bandit_99", reason: "Mass RDM" });
      await h.control("seed", { guilds: { [GUILD]: { punishments: [ban, theirs, mine, ...data.punishments] } } });
      await page.clock.runFor(20_000);
      await toast(page, "Bandit_99 was given a Ban in Liberty County RP").waitFor();
      await eventually(async () => (await tones(page)).length === 4, { message: "the custom alert's ding" });
      assert.equal(app.native.callsOf("notify").length, 0, "no desktop notification while the window has focus");
    } finally {
      await app.close();
    }
  });

  it("chimes for a mod call and notifies the desktop only without focus", async () => {
    const app = await h.newApp();
    try {
      await spyOnSoundAndFocus(app);
      const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
      await page.getByRole("region", { name: "Your Shift" }).waitFor();
      await eventually(async () => (await h.control("streams")).open.includes(GUILD), { message: "the live stream" });
      const call = (username) =>
        `event: modcall\ndata: ${JSON.stringify({ call: { caller: { username, id: 1 }, moderator: null } })}\n\n`;
      await h.control("stream/push", { guildId: GUILD, text: call("Quarry_Jack") });
      await toast(page, "Quarry_Jack needs a moderator").waitFor();
      await eventually(async () => (await tones(page)).map((tone) => tone.frequency).join() === "660,880", {
        message: "the chime",
      });
      assert.deepEqual((await tones(page))[1].ramps, [
        ["setValueAtTime", 0, 0.14],
        ["linearRampToValueAtTime", 0.096, 0.155],
        ["exponentialRampToValueAtTime", 0.0001, 0.36],
      ]);
      assert.equal(app.native.callsOf("notify").length, 0);

      await page.evaluate(() => {
        window.__testFocus = false;
        window.dispatchEvent(new Event("blur"));
      });
      await h.control("stream/push", { guildId: GUILD, text: call("EmberFox") });
      await eventually(() => app.native.callsOf("notify").length === 1, { message: "a desktop notification" });
      assert.deepEqual(app.native.callsOf("notify")[0].args, {
        title: "EmberFox needs a moderator",
        body: null,
        source: "Liberty County RP",
      });
    } finally {
      await app.close();
    }
  });

  it("sends the Discord activity only when it changes", async () => {
    const app = await h.newApp();
    try {
      const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
      await page.getByRole("region", { name: "Your Shift" }).waitFor();
      await splashGone(page);
      const sent = () =>
        app.native.calls
          .filter((call) => call.cmd === "set_presence" || call.cmd === "clear_presence")
          .map((call) => (call.cmd === "clear_presence" ? "clear" : call.args.update));
      await eventually(() => sent().some((update) => update.details === "Scrolling the Dashboard"), {
        message: "the idle activity",
      });
      assert.equal(sent()[0], "clear", "cleared before the first snapshot");

      await page.getByRole("button", { name: "Start Shift" }).click();
      await eventually(() => sent().some((update) => update.joinCode === "libertyrp"), {
        message: "the on-duty activity",
      });
      assert.deepEqual(sent().at(-1), {
        name: "Liberty County RP with Jix",
        details: "On Duty",
        smallImage: null,
        joinCode: "libertyrp",
      });

      app.desktop.settings.behaviour.hideServer = true;
      await eventually(() => sent().at(-1)?.details === "Moderating with Jix", { message: "the hidden server" });
      assert.deepEqual(sent().at(-1), {
        name: "Tavrin",
        details: "Moderating with Jix",
        smallImage: null,
        joinCode: null,
      });

      app.desktop.settings.behaviour.richPresence = false;
      await eventually(() => sent().at(-1) === "clear", { message: "the activity to clear" });
      await page.waitForTimeout(2_500);
      const texts = sent().map((update) => JSON.stringify(update));
      for (let index = 1; index < texts.length; index += 1)
        assert.notEqual(texts[index], texts[index - 1], "nothing is sent twice in a row");
      assert.deepEqual(
        sent().map((update) => (update === "clear" ? "clear" : update.details)),
        ["clear", "Scrolling the Dashboard", "On Duty", "On Duty", "Moderating with Jix", "clear"],
      );
    } finally {
      await app.close();
    }
  });

  it("asks to start the shift when the game is already open, and to break when it closes", async () => {
    const app = await h.newApp();
    try {
      app.desktop.settings.behaviour.autoShift = "ask";
      app.desktop.robloxRunning = true;
      const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
      await toast(page, "Roblox is open").waitFor();
      await page.getByText("Start your shift now?").waitFor();
      await page.locator("section[aria-label='Notifications']").getByRole("button", { name: "Start shift" }).click();
      await page
        .getByRole("region", { name: "Your Shift" })
        .getByText(/On Duty \d/)
        .waitFor();

      app.desktop.robloxRunning = false;
      await toast(page, "Roblox closed").waitFor({ timeout: 8_000 });
      await page.getByText("Your shift is still running.").waitFor();
      await page.getByRole("button", { name: "Take a break" }).click();
      await page
        .getByRole("region", { name: "Your Shift" })
        .getByText(/On Break/)
        .waitFor();
    } finally {
      await app.close();
    }
  });

  it("starts the shift by itself in automatic mode", async () => {
    const app = await h.newApp();
    try {
      app.desktop.settings.behaviour.autoShift = "automatic";
      app.desktop.robloxRunning = true;
      const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
      await toast(page, "You're on duty").waitFor();
      const starts = await h.requests((r) => r.method === "POST" && r.path === `/v1/servers/${GUILD}/shifts`);
      assert.deepEqual(JSON.parse(starts[0].body), { userId: "310000000000000001" });
    } finally {
      await app.close();
    }
  });
});
