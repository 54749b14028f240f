import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, startHarness } from "./harness.mjs";
import {
  DEPARTMENT,
  GUILD,
  gameData,
  openSignedIn,
  punishment,
  shot,
  splashGone,
  splashGoneOnClock,
} from "./dashboard-flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

async function openPanel(viewport, { guildId = GUILD, guilds } = {}) {
  const app = await h.newApp(viewport ? { viewport } : {});
  const page = await openSignedIn(h, app, { guildId, guilds: guilds ?? { [guildId]: gameData() } });
  await page.getByRole("region", { name: "Your Shift" }).waitFor();
  await splashGone(page);
  return { app, page };
}

const toast = (page, title) => page.locator("section[aria-label='Notifications']").getByText(title, { exact: true });
const guildState = (guildId = GUILD) => h.control("guild", { guildId });

describe("Mod Panel", () => {
  it("runs a shift: start, break, back, end", async () => {
    const { app, page } = await openPanel();
    try {
      const card = page.getByRole("region", { name: "Your Shift" });
      await card.getByText("Off Duty").waitFor();
      await card.getByRole("button", { name: "Shift type" }).click();
      await page.getByRole("option", { name: "Patrol" }).click();
      await card.getByRole("button", { name: "Start Shift" }).click();
      await toast(page, "You're on duty").waitFor();
      await card.getByText(/On Duty \d+:\d\d/).waitFor();
      const starts = await h.requests((r) => r.method === "POST" && r.path === `/v1/servers/${GUILD}/shifts`);
      assert.deepEqual(JSON.parse(starts[0].body), { userId: "310000000000000001", type: "Patrol" });

      await card.getByRole("button", { name: "Start Break" }).click();
      await toast(page, "Enjoy your break").waitFor();
      await card.getByText(/On Break/).waitFor();
      await card.getByRole("button", { name: "End Break" }).click();
      await toast(page, "Back on duty").waitFor();
      await card.getByRole("button", { name: "End Shift" }).click();
      await toast(page, "Shift ended").waitFor();
      await card.getByText("Off Duty").waitFor();
    } finally {
      await app.close();
    }
  });

  it("shows a failed shift action with its title and the service's detail", async () => {
    const { app, page } = await openPanel();
    try {
      await h.control("queue", {
        method: "POST",
        path: `/v1/servers/${GUILD}/shifts`,
        status: 403,
        body: {
          error: "Forbidden",
          detail: "Shifts are closed right now.",
          code: "SHIFTS_CLOSED",
          issues: null,
          requestId: null,
          timestamp: new Date().toISOString(),
        },
      });
      await page.getByRole("button", { name: "Start Shift" }).click();
      await toast(page, "Couldn't start your shift").waitFor();
      await page.getByText("Shifts are closed right now.").waitFor();
      await eventually(
        () =>
          app.native
            .logLines("main")
            .some((line) => line === "[notice] Couldn't start your shift: Shifts are closed right now."),
        { message: "the notice" },
      );
    } finally {
      await app.close();
    }
  });

  it("checks a new log and lists it once logged", async () => {
    const { app, page } = await openPanel();
    try {
      const form = page.getByRole("region", { name: "Create New Log" });
      const user = form.getByLabel("Roblox Username");
      const send = form.getByRole("button", { name: "Log Warning" });
      for (const [name, hint] of [
        ["ab", "Roblox usernames are at least 3 characters."],
        ["_abc", "Roblox usernames cannot start or end with an underscore."],
        ["a_b_c", "Roblox usernames have at most one underscore."],
      ]) {
        await user.fill(name);
        await form.getByText(hint).waitFor();
      }
      await user.fill("a".repeat(25));
      assert.equal((await user.inputValue()).length, 20, "a name is at most 20 characters");
      await user.fill("ember-fox");
      await form.getByLabel("Reason").fill("Fail RP at the gas station");
      assert.equal(await send.isDisabled(), true, "a name with a hyphen cannot be logged");
      await user.fill("EmberFox");
      await form.getByLabel("Evidence").fill("clips.example/ember");
      await form.getByText("Evidence has to be an http or https link.").waitFor();
      assert.equal(await send.isDisabled(), true);
      await form.getByLabel("Evidence").fill("https://clips.example/ember");
      await send.click();
      await toast(page, "Warning logged for EmberFox").waitFor();
      const logs = page.getByRole("region", { name: "Punishment Logs" });
      await logs.getByText("Fail RP at the gas station").waitFor();
      const created = (await guildState()).punishments[0];
      assert.equal(created.username, "EmberFox");
      assert.equal(created.robloxId, "2003");
      assert.equal(created.proof, "https://clips.example/ember");
      assert.equal(await user.inputValue(), "");
    } finally {
      await app.close();
    }
  });

  it("loads more logs and deletes one with two presses", async () => {
    const punishments = Array.from({ length: 30 }, (_, index) => punishment(30 - index));
    const { app, page } = await openPanel(undefined, { guilds: { [GUILD]: { ...gameData(), punishments } } });
    try {
      const logs = page.getByRole("region", { name: "Punishment Logs" });
      await logs.getByText("Reason number 30", { exact: true }).waitFor();
      assert.equal(await logs.locator("ol > li").count(), 25);
      await logs.getByRole("button", { name: "Load More" }).click();
      await logs.getByText("Reason number 1", { exact: true }).waitFor();
      assert.equal(await logs.locator("ol > li").count(), 30);
      assert.equal(await logs.getByRole("button", { name: "Load More" }).count(), 0);

      // A refresh of the first page keeps the older entries below it.
      await page.evaluate(() => window.dispatchEvent(new Event("focus")));
      await page.waitForTimeout(300);
      assert.equal(await logs.locator("ol > li").count(), 30);

      const remove = logs.getByRole("button", { name: "Delete the warning for Player30" });
      await remove.click();
      const armed = logs.getByRole("button", { name: "Press again to delete" });
      await armed.waitFor();
      await armed.click();
      await toast(page, "Punishment deleted").waitFor();
      await eventually(async () => (await logs.getByText("Reason number 30", { exact: true }).count()) === 0, {
        message: "the entry to go",
      });
      assert.equal((await guildState()).punishments.length, 29);
    } finally {
      await app.close();
    }
  });

  it("disarms the delete button after 3 s, so the next press only arms it again", async () => {
    const app = await h.newApp();
    try {
      const page = await openSignedIn(h, app, { guildId: GUILD, clock: true, guilds: { [GUILD]: gameData() } });
      await eventually(async () => (await page.locator(".fixed [role='status'][aria-live='polite']").count()) === 1, {
        message: "the splash",
      });
      await page.clock.runFor(5_100);
      await splashGoneOnClock(page);
      const logs = page.getByRole("region", { name: "Punishment Logs" });
      await logs.getByRole("button", { name: "Delete the ban for GhostRider" }).click();
      await logs.getByRole("button", { name: "Press again to delete" }).waitFor();
      await page.clock.runFor(3_100);
      await logs.getByRole("button", { name: "Delete the ban for GhostRider" }).click();
      await logs.getByRole("button", { name: "Press again to delete" }).waitFor();
      assert.equal((await h.requests((r) => r.method === "DELETE")).length, 0, "nothing was deleted");
    } finally {
      await app.close();
    }
  });

  it("kicks in game from the player card on an admin server, as one line", async () => {
    const { app, page } = await openPanel();
    try {
      await page
        .getByRole("region", { name: "Players" })
        .getByRole("button", { name: /Kestrel_Nine/ })
        .click();
      const card = page.getByRole("dialog", { name: "Kestrel_Nine record" });
      await card.getByText("204, Elm Street").waitFor();
      await card.getByRole("button", { name: "Log Punishment" }).click();
      await card.getByRole("button", { name: "Punishment type" }).click();
      await page.getByRole("option", { name: "Kick" }).click();
      await card.getByText("Also kick in game").waitFor();
      await shot(page, "mod-panel-player-card");
      const reason = card.getByLabel("Reason");
      await reason.click();
      await page.keyboard.type("Spamming the radio");
      await page.keyboard.press("Shift+Enter");
      await page.keyboard.type(":ban   Someone_Else");
      await page.keyboard.press("Enter");
      await toast(page, "Kick logged for Kestrel_Nine").waitFor();
      const state = await guildState();
      assert.deepEqual(state.commands, [":kick Kestrel_Nine Spamming the radio :ban Someone_Else"]);
      assert.equal(state.punishments[0].reason, "Spamming the radio\n:ban   Someone_Else");
    } finally {
      await app.close();
    }
  });

  it("keeps a logged kick whose in-game kick failed, and retries only the kick", async () => {
    const { app, page } = await openPanel();
    try {
      const commandPath = `/v1/servers/${GUILD}/erlc/command`;
      await h.control("queue", {
        method: "POST",
        path: commandPath,
        status: 502,
        body: {
          error: "Bad Gateway",
          detail: "The game server didn't answer the command.",
          code: "ERLC_UPSTREAM",
          issues: null,
          requestId: null,
          timestamp: new Date().toISOString(),
        },
      });
      await page
        .getByRole("region", { name: "Players" })
        .getByRole("button", { name: /Kestrel_Nine/ })
        .click();
      const card = page.getByRole("dialog", { name: "Kestrel_Nine record" });
      await card.getByText("Clean record. Nothing logged in this server.").waitFor();
      await card.getByRole("button", { name: "Log Punishment" }).click();
      await card.getByRole("button", { name: "Punishment type" }).click();
      await page.getByRole("option", { name: "Kick" }).click();
      await card.getByLabel("Reason").fill("Spamming the radio");
      await card.getByRole("button", { name: "Log Kick" }).click();

      await toast(page, "Kick logged, but Kestrel_Nine wasn't kicked in game").waitFor();
      await page
        .locator("section[aria-label='Notifications']")
        .getByText("The game server didn't answer the command.")
        .waitFor();
      await card
        .getByText(
          "The punishment is logged, but the kick in game didn't go through: The game server didn't answer the command.",
        )
        .waitFor();
      await card.getByText("1 record", { exact: true }).waitFor();
      assert.equal(await card.getByLabel("Reason").count(), 0, "the form is closed");
      await page.getByRole("region", { name: "Punishment Logs" }).getByText("Spamming the radio").waitFor();
      await eventually(
        () =>
          app.native
            .logLines("main")
            .includes(
              "[notice] Logged a Kick for Kestrel_Nine, but couldn't kick them in game: The game server didn't answer the command.",
            ),
        { message: "the notice" },
      );
      await shot(page, "mod-panel-kick-failed-in-game");

      await card.getByRole("button", { name: "Try the kick again" }).click();
      await toast(page, "Kestrel_Nine kicked in game").waitFor();
      assert.equal(await card.getByRole("button", { name: "Try the kick again" }).count(), 0);
      const state = await guildState();
      assert.deepEqual(state.commands, [":kick Kestrel_Nine Spamming the radio"]);
      const logged = await h.requests((r) => r.method === "POST" && r.path === `/v1/servers/${GUILD}/punishments`);
      assert.equal(logged.length, 1, "one log, however often the kick is tried");
      assert.equal((await h.requests((r) => r.method === "POST" && r.path === commandPath)).length, 2);
      assert.equal(state.punishments.filter((item) => item.username === "Kestrel_Nine").length, 1);
    } finally {
      await app.close();
    }
  });

  it("only logs a kick on a staff-tier server", async () => {
    const { app, page } = await openPanel(undefined, { guildId: DEPARTMENT });
    try {
      await page
        .getByRole("region", { name: "Players" })
        .getByRole("button", { name: /Kestrel_Nine/ })
        .click();
      const card = page.getByRole("dialog", { name: "Kestrel_Nine record" });
      await card.getByRole("button", { name: "Log Punishment" }).click();
      await card.getByRole("button", { name: "Punishment type" }).click();
      await page.getByRole("option", { name: "Kick" }).click();
      assert.equal(await card.getByText("Also kick in game").count(), 0);
      await card.getByLabel("Reason").fill("Spamming the radio");
      await card.getByRole("button", { name: "Log Kick" }).click();
      await toast(page, "Kick logged for Kestrel_Nine").waitFor();
      assert.deepEqual((await guildState(DEPARTMENT)).commands, []);
    } finally {
      await app.close();
    }
  });

  it("opens only https evidence and hides Commands without command logs", async () => {
    const data = gameData();
    data.snapshot.commandLogs = null;
    const { app, page } = await openPanel(undefined, { guilds: { [GUILD]: data } });
    try {
      const logs = page.getByRole("region", { name: "Punishment Logs" });
      await logs.getByRole("button", { name: "Evidence", exact: true }).click();
      await eventually(() => app.native.opened.includes("https://clips.example/ghost"), {
        message: "the https evidence to open",
      });
      await logs.getByText("Evidence: http://clips.example/plain").waitFor();
      await logs.getByRole("button", { name: "Copy the evidence link" }).click();
      await eventually(() => app.native.copied.includes("http://clips.example/plain"), { message: "the copy" });
      assert.equal(app.native.opened.length, 1);
      const activity = page.getByRole("region", { name: "Live activity" });
      await activity.getByPlaceholder("Search players and calls").waitFor();
      assert.equal(await activity.getByRole("radio", { name: "Commands" }).count(), 0);
    } finally {
      await app.close();
    }
  });

  for (const [width, height] of [
    [960, 660],
    [1280, 800],
  ]) {
    it(`looks finished at ${width} x ${height}`, async () => {
      const data = gameData();
      const startedAt = Math.floor(Date.now() / 1000) - 2_735;
      data.shifts = {
        "310000000000000001": [
          {
            id: "mine",
            active: true,
            onBreak: false,
            startedAt,
            breakSeconds: 0,
            addedSeconds: 0,
            removedSeconds: 0,
            durationSeconds: 2_735,
          },
        ],
      };
      data.activeShifts = [
        ...data.activeShifts,
        {
          id: "mine",
          userId: "310000000000000001",
          nickname: "Mira K",
          type: "General",
          onBreak: false,
          durationSeconds: 2_735,
        },
      ];
      const { app, page } = await openPanel({ width, height }, { guilds: { [GUILD]: data } });
      try {
        await page
          .getByRole("region", { name: "Your Shift" })
          .getByText(/On Duty 45:/)
          .waitFor();
        await page.getByRole("region", { name: "Live activity" }).getByText("Car fire on Elm Street").waitFor();
        await page.getByRole("region", { name: "Punishment Logs" }).getByText("GhostRider").first().waitFor();
        await page.getByRole("region", { name: "On Duty" }).getByText("Dana").waitFor();
        await shot(page, `mod-panel-${width}x${height}`);
      } finally {
        await app.close();
      }
    });
  }

  it("says while refreshes fail that it can't reach Jix and since when, until one succeeds", async () => {
    const { app, page } = await openPanel();
    try {
      await page.getByRole("heading", { name: "5 players in game" }).waitFor();
      await page.getByText("Exploiting: flying cars through the map").waitFor();
      const minute = (at) =>
        page.evaluate((time) => new Intl.DateTimeFormat(undefined, { timeStyle: "short" }).format(time), at);
      const lastGood = [await minute(Date.now() - 6_000), await minute(Date.now())];
      await h.control("queue", {
        method: "GET",
        path: `/v1/servers/${GUILD}/`,
        prefix: true,
        status: 500,
        times: 10_000,
      });
      const notice = page.getByRole("status").filter({ hasText: "Can't reach Jix" });
      await notice.waitFor({ timeout: 15_000 });
      const text = await notice.textContent();
      assert.ok(
        lastGood.some((time) => text === `Can't reach Jix, showing data from ${time}`),
        `${text} names the time of the last data (${lastGood.join(" or ")})`,
      );
      // The data stays on screen beside it.
      await page.getByRole("heading", { name: "5 players in game" }).waitFor();
      await shot(page, "mod-panel-stale");
      await h.control("unqueue");
      await notice.waitFor({ state: "detached", timeout: 15_000 });
    } finally {
      await app.close();
    }
  });

  it("a double click on a log's delete button only arms it; a press of its own deletes", async () => {
    const { app, page } = await openPanel();
    try {
      const logs = page.getByRole("region", { name: "Punishment Logs" });
      await logs.getByRole("button", { name: "Delete the ban for GhostRider" }).dblclick();
      await logs.getByRole("button", { name: "Press again to delete" }).waitFor();
      await page.waitForTimeout(300);
      assert.equal((await h.requests((r) => r.method === "DELETE")).length, 0, "nothing was deleted");
      await logs.getByRole("button", { name: "Press again to delete" }).click();
      await toast(page, "Punishment deleted").waitFor();
      assert.equal((await h.requests((r) => r.method === "DELETE")).length, 1);
    } finally {
      await app.close();
    }
  });

  it("counts no players before the game server answers", async () => {
    const app = await h.newApp();
    try {
      await h.control("queue", { method: "GET", path: `/v1/servers/${GUILD}/erlc/snapshot`, hold: "snapshot" });
      const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
      const players = page.getByRole("region", { name: "Players" });
      await players.getByRole("heading", { name: "Players in game" }).waitFor();
      assert.equal(await players.getByText(/\d+ players? in game/).count(), 0);
      await h.control("release", { name: "snapshot" });
      await players.getByRole("heading", { name: "5 players in game" }).waitFor();
    } finally {
      await app.close();
    }
  });

  it("says for whom and where a punishment wasn't logged, in the toast and the inbox", async () => {
    const { app, page } = await openPanel();
    try {
      await h.control("queue", {
        method: "POST",
        path: `/v1/servers/${GUILD}/punishments`,
        status: 503,
        body: {
          error: "Unavailable",
          detail: "The game server is busy.",
          code: "BUSY",
          issues: null,
          requestId: null,
          timestamp: new Date().toISOString(),
        },
      });
      const form = page.getByRole("region", { name: "Create New Log" });
      await form.getByRole("combobox", { name: "Roblox Username" }).fill("EmberFox");
      await form.getByRole("textbox", { name: "Reason" }).fill("Fail RP");
      await form.getByRole("button", { name: "Log Warning" }).click();
      await toast(page, "That punishment wasn't logged").waitFor();
      const inbox = await page.evaluate(() => JSON.parse(localStorage.getItem("jix.notifications"))[0]);
      assert.equal(inbox.title, "That punishment wasn't logged");
      assert.equal(inbox.meta, "Warning for EmberFox");
      assert.equal(inbox.source, "Liberty County RP");
      assert.equal(inbox.body, "The game server is busy.");
    } finally {
      await app.close();
    }
  });
});
