import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { artifactsDir, eventually, startHarness } from "./harness.mjs";
import { captureStage, GUILD, openOverlay, PLAYER_ID } from "./overlay-fixture.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

const RETRY = "Move your cursor closer to the name and press the key again.";
const shot = (page, name) => page.screenshot({ path: join(artifactsDir, name), omitBackground: true });

async function withOverlay(options, run) {
  const overlay = await openOverlay(h, options);
  try {
    await run(overlay);
  } finally {
    await overlay.app.close();
  }
}

/** No two reports in a row carry the same height and flags. */
function assertReportsChangeEachTime(sizes) {
  for (let i = 1; i < sizes.length; i += 1)
    assert.notDeepEqual(sizes[i], sizes[i - 1], `report ${i} repeats the one before`);
  assert.ok(sizes.every((size) => Number.isInteger(size.height) && size.height > 0));
}

describe("overlay stages", () => {
  it("shows each stage, holds once per stage and reports only size changes; saved as screenshots", async () => {
    await withOverlay({}, async ({ app, page, sizes, stage, viewportFits }) => {
      const card = page.getByRole("region", { name: "Capture" });
      await card.getByText("Capturing…").waitFor();
      await card.getByText("Liberty County RP").waitFor();
      await viewportFits(false, false);
      await shot(page, "overlay-capturing.png");

      await stage({ stage: "analyzing" });
      await card.getByText("Analyzing…").waitFor();
      for (let i = 0; i < 4; i += 1) await page.mouse.move(100 + i * 20, 40);
      await page.keyboard.press("Shift");
      await page.mouse.down();
      await page.mouse.up();
      await eventually(() => app.native.callsOf("hold_overlay").length === 1, { message: "one hold" });
      await shot(page, "overlay-analyzing.png");

      await stage({ stage: "error", message: "No username found near the cursor." });
      await card.getByText(`No username found near the cursor. ${RETRY}`, { exact: true }).waitFor();
      await viewportFits(false, false);
      await shot(page, "overlay-error.png");
      await page.mouse.move(50, 50);
      await page.mouse.move(60, 60);
      await eventually(() => app.native.callsOf("hold_overlay").length === 2, { message: "the error stage's hold" });

      await stage({ stage: "capturing" });
      await stage({ stage: "analyzing" });
      await stage(captureStage());
      await card.getByTitle("Copy username").waitFor();
      const chips = card.getByTestId("player-chips");
      await chips.getByText("Police").waitFor();
      await chips.getByText("Server Moderator").waitFor();
      await chips.getByText("1h 23m this session").waitFor();
      await card.getByRole("img", { name: "In game" }).waitFor();
      assert.equal(await card.getByTestId("id-line").textContent(), String(PLAYER_ID));
      // the server's name shows only before the result
      assert.equal(await card.getByText("Liberty County RP").count(), 0);
      await eventually(
        () =>
          page.evaluate(() => [...document.images].some((img) => img.src.includes("/cdn/headshots/") && img.complete)),
        { message: "the headshot" },
      );
      await viewportFits(false, false);
      await page.mouse.move(400, 10);
      await shot(page, "overlay-done.png");
      await page.keyboard.press("x");
      await page.mouse.move(200, 60);
      await eventually(() => app.native.callsOf("hold_overlay").length === 3, { message: "the result's hold" });
      await page.waitForTimeout(200);
      assert.equal(app.native.callsOf("hold_overlay").length, 3, "one hold per stage");
      assertReportsChangeEachTime(sizes);
      const headshotRequests = await h.requests((r) => r.path === `/v1/servers/${GUILD}/roblox/headshots`);
      assert.deepEqual(
        headshotRequests.map((r) => r.query),
        [`?ids=${PLAYER_ID}`],
      );
    });
  });

  it("pulses the placeholder in steps instead of a new rendering every frame", async () => {
    await withOverlay({ reducedMotion: "no-preference" }, async ({ page }) => {
      await page.getByText("Capturing…").waitFor();
      // The bar's opacity at every animation frame for one 2 s cycle.
      const seen = await page.evaluate(async () => {
        const bar = document.querySelector('[role="status"] > span[aria-hidden]');
        const values = [];
        const started = performance.now();
        await new Promise((done) => {
          const sample = () => {
            values.push(getComputedStyle(bar).opacity);
            if (performance.now() - started < 2000) requestAnimationFrame(sample);
            else done();
          };
          requestAnimationFrame(sample);
        });
        return values;
      });
      const changes = seen.filter((value, i) => i > 0 && value !== seen[i - 1]).length;
      const opacities = seen.map(Number);
      assert.ok(
        Math.min(...opacities) <= 0.55 && Math.max(...opacities) === 1,
        `pulses between 0.5 and 1: ${[...new Set(seen)]}`,
      );
      assert.ok(changes <= 2 * 8 + 2, `${changes} changes of opacity in one cycle`);
    });
  });

  it("starts the placeholder's pulse without restyling it before its first step", async () => {
    await withOverlay({ currentState: captureStage(), reducedMotion: "no-preference" }, async ({ page }) => {
      await page.getByTitle("Copy username").waitFor();
      // The first step comes 170 ms into the cycle; before it the bar is at full opacity,
      // and any write of its style is a second rendering of the new card while the name is read.
      const early = await page.evaluate(async () => {
        const writes = [];
        const started = performance.now();
        const observer = new MutationObserver((records) => {
          for (const record of records)
            if (record.target.matches('[role="status"] > span[aria-hidden]'))
              writes.push({ ms: performance.now() - started, style: record.target.getAttribute("style") });
        });
        observer.observe(document.body, { subtree: true, attributes: true, attributeFilter: ["style"] });
        window.__tavrinDeliver("lumiro://overlay-state", { stage: "capturing" });
        for (let frame = 0; frame < 3; frame += 1) await new Promise((done) => requestAnimationFrame(done));
        observer.disconnect();
        return writes.filter((write) => write.ms < 150);
      });
      assert.deepEqual(early, []);
    });
  });

  it("replaces the last player's card with the new capture's stages before the shown window's first frame", async () => {
    await withOverlay({ currentState: captureStage(), reducedMotion: "no-preference" }, async ({ page }) => {
      await page.getByTitle("Copy username").waitFor();
      // The native side shows the window and then sends "capturing" and "analyzing" back to
      // back; whatever the page holds when each event's task ends is what the window's next
      // frame shows. The window draws the card's entrance over it, so the page paints the
      // card at rest.
      const afterEvents = await page.evaluate(() =>
        ["capturing", "analyzing"].map((stage) => {
          window.__tavrinDeliver("lumiro://overlay-state", { stage });
          const card = getComputedStyle(document.querySelector('[aria-label="Capture"]'));
          return {
            lastPlayer: document.querySelectorAll('[title="Copy username"]').length,
            label: document.querySelector('[role="status"] > span:not([aria-hidden])')?.textContent,
            card: { opacity: card.opacity, transform: card.transform },
          };
        }),
      );
      const atRest = { opacity: "1", transform: "none" };
      assert.deepEqual(afterEvents, [
        { lastPlayer: 0, label: "Capturing…", card: atRest },
        { lastPlayer: 0, label: "Analyzing…", card: atRest },
      ]);
    });
  });

  it("fits both waiting stages in the 416 x 112 window the native side opens for a capture", async () => {
    await withOverlay({ currentState: captureStage() }, async ({ page, sizes, stage }) => {
      await page.getByTitle("Copy username").waitFor();
      await page.setViewportSize({ width: 416, height: 112 });
      const card = page.getByRole("region", { name: "Capture" });
      for (const [waiting, label] of [
        ["capturing", "Capturing…"],
        ["analyzing", "Analyzing…"],
      ]) {
        await stage({ stage: waiting });
        await card.getByText(label).waitFor();
        await eventually(() => sizes.at(-1)?.height === 112 - 16, { message: `the ${waiting} card's report` });
        const box = await card.boundingBox();
        assert.deepEqual({ top: box.y, bottom: box.y + box.height }, { top: 8, bottom: 112 - 8 }, waiting);
      }
      assert.deepEqual(page.viewportSize(), { width: 416, height: 112 }, "no resize while waiting");
    });
  });

  it("keeps an event that arrives before the current-state reply, and drops the reply", async () => {
    let answer;
    const pending = new Promise((resolve) => (answer = resolve));
    await withOverlay({ currentState: () => pending }, async ({ page, stage }) => {
      await stage({ stage: "error", message: "The screen could not be captured." });
      answer(captureStage());
      await page.getByText(`The screen could not be captured. ${RETRY}`).waitFor();
      await page.waitForTimeout(150);
      assert.equal(await page.getByTitle("Copy username").count(), 0);
    });
  });

  it("takes the current state when no event came, and fades out while concealed", async () => {
    let concealAnswer;
    const concealPending = new Promise((resolve) => (concealAnswer = resolve));
    await withOverlay({ currentState: captureStage(), concealed: () => concealPending }, async ({ app, page }) => {
      await page.getByTitle("Copy username").waitFor();
      const opacity = () =>
        page.evaluate(() => getComputedStyle(document.getElementById("root").firstElementChild).opacity);
      await app.native.deliver("overlay", "jix://conceal", true);
      concealAnswer(false); // older than the event: dropped
      await eventually(async () => (await opacity()) === "0", { message: "the fade-out" });
      const hit = await page.evaluate(() => document.elementFromPoint(200, 60)?.closest("section") ?? null);
      assert.equal(hit, null, "a concealed overlay takes no pointer input");
      await app.native.deliver("overlay", "jix://conceal", false);
      await eventually(async () => (await opacity()) === "1", { message: "the fade-in" });
    });
  });

  it("copies the name, opens the profile, hands the player to the main window and drags by the card", async () => {
    await withOverlay({ currentState: captureStage() }, async ({ app, page, emitted }) => {
      const card = page.getByRole("region", { name: "Capture" });
      await card.getByTitle("Copy username").click();
      await card.getByText("Copied").waitFor();
      assert.deepEqual(app.native.copied, ["PlayerOne_23"]);
      await eventually(async () => (await card.getByTestId("id-line").textContent()) === String(PLAYER_ID), {
        message: "the id line to come back",
      });

      await card.getByRole("button", { name: "Open Roblox profile" }).click();
      await eventually(() => app.native.opened.length === 1, { message: "the profile link" });
      assert.deepEqual(app.native.opened, [`https://www.roblox.com/users/${PLAYER_ID}/profile`]);

      await card.getByRole("button", { name: "Open in Tavrin" }).click();
      await eventually(() => app.native.callsOf("show_main").length === 1, { message: "show_main" });
      assert.deepEqual(
        emitted.filter((e) => e.event === "jix://open-player"),
        [{ label: "main", event: "jix://open-player", payload: { username: "PlayerOne_23", id: String(PLAYER_ID) } }],
      );

      const box = await card.boundingBox();
      await page.mouse.move(box.x + 300, box.y + box.height - 12);
      await page.mouse.down();
      await page.mouse.up();
      await eventually(() => app.native.callsOf("plugin:window|start_dragging").length === 1, { message: "the drag" });
      await card.getByRole("button", { name: "Close" }).click();
      await eventually(() => app.native.callsOf("dismiss_overlay").length === 1, { message: "the close button" });
      assert.equal(app.native.callsOf("plugin:window|start_dragging").length, 1, "a button press starts no drag");
    });
  });

  it("without a chosen server offers no panels and keeps the chips placeholder", async () => {
    await withOverlay(
      {
        guildId: null,
        currentState: captureStage("PlayerOne_23", {
          id: PLAYER_ID,
          name: "PlayerOne_23",
          avatarUrl: `${"https://tr.rbxcdn.com"}/avatar.png`,
        }),
      },
      async ({ app, page }) => {
        const card = page.getByRole("region", { name: "Capture" });
        await card.getByTitle("Copy username").waitFor();
        for (const name of ["Create Log", "Logs", "Open in Tavrin"])
          assert.equal(await card.getByRole("button", { name }).count(), 0, name);
        await page.keyboard.press("p");
        await page.keyboard.press("l");
        await page.waitForTimeout(150);
        assert.equal(await page.getByRole("region", { name: "Create Log" }).count(), 0);
        assert.equal(await page.getByRole("region", { name: "Logs" }).count(), 0);
        assert.equal(await card.getByTestId("player-chips").count(), 0);
        assert.equal(
          app.native.callsOf("resize_overlay").every((call) => !call.args.left && !call.args.right),
          true,
        );
        assert.equal((await h.requests((r) => r.path.includes("/roblox/headshots"))).length, 0);
      },
    );
  });

  it("stops the chips' pulse and says so when the session ended before the record came", async () => {
    await withOverlay({}, async ({ page, stage }) => {
      await h.control("revoke-tokens");
      await stage(captureStage());
      const card = page.getByRole("region", { name: "Capture" });
      await card.getByTestId("player-chips").getByText("Records didn't load").waitFor();
      assert.equal(await card.locator("span.h-2\\.5").count(), 0, "no pulsing bar is left");
    });
  });

  it("a result without an account says why: verification off, no such account, no answer; saved as screenshots", async () => {
    const cases = [
      ["off", "Not verified with Roblox", "overlay-id-verification-off.png"],
      ["noAccount", "No Roblox account has this name", "overlay-id-no-account.png"],
      ["unreachable", "Couldn't reach Roblox to check this name", "overlay-id-unreachable.png"],
    ];
    await withOverlay(
      { currentState: captureStage("GhostRider404", null), seed: { players: [] } },
      async ({ page, stage }) => {
        const card = page.getByRole("region", { name: "Capture" });
        await card.getByText("Not in Game").waitFor();
        for (const [lookup, line, screenshot] of cases) {
          await stage(captureStage("GhostRider404", null, lookup));
          await eventually(async () => (await card.getByTestId("id-line").textContent()) === line, {
            message: `the id line for ${lookup}`,
          });
          assert.equal(await card.getByRole("button", { name: "Open Roblox profile" }).count(), 0);
          assert.equal(await card.getByRole("img", { name: "In game" }).count(), 0);
          await page.mouse.move(400, 10);
          await shot(page, screenshot);
        }
      },
    );
  });
});

describe("overlay panels", () => {
  it("opens the panels by key and toggle, logs a punishment and shows it; saved as screenshots", async () => {
    await withOverlay({ currentState: captureStage() }, async ({ app, page, sizes, stage, viewportFits }) => {
      const card = page.getByRole("region", { name: "Capture" });
      await card.getByTitle("Copy username").waitFor();

      await page.keyboard.press("l");
      const logs = page.getByRole("region", { name: "Logs" });
      await logs.getByText("Logs for PlayerOne_23").waitFor();
      await logs.getByText("2 entries").waitFor();
      await logs.getByText("Random deathmatch at the gas station").waitFor();
      await logs.getByText("No reason given").waitFor();
      await logs.getByText("Alex R").waitFor();
      await logs.getByText("Unknown moderator").waitFor();
      assert.equal(await card.getByRole("button", { name: "Logs" }).getAttribute("aria-pressed"), "true");
      await viewportFits(false, true);
      await shot(page, "overlay-logs.png");

      await card.getByRole("button", { name: "Create Log" }).click();
      const create = page.getByRole("region", { name: "Create Log" });
      await create.getByText("Create Log for PlayerOne_23").waitFor();
      await create.getByText("Press 1-5 to select type").waitFor();
      await eventually(() => app.native.callsOf("plugin:window|set_focus").length === 1, {
        message: "the focus request",
      });
      await viewportFits(true, true);
      await shot(page, "overlay-create.png");

      await page.keyboard.press("7"); // not offered: nothing
      assert.equal(await create.getByPlaceholder("Enter reason…").count(), 0);
      await page.keyboard.press("2");
      const reason = create.getByPlaceholder("Enter reason…");
      await reason.waitFor();
      assert.equal(await reason.evaluate((input) => input === document.activeElement), true);
      const submit = create.getByRole("button", { name: "Create" });
      await reason.fill("   ");
      assert.equal(await submit.isDisabled(), true, "blanks leave Create disabled");
      await reason.fill("");
      await reason.pressSequentially("Failed to pull over, lp");
      assert.equal(await reason.inputValue(), "Failed to pull over, lp", "p and l type into the field");
      assert.equal(await logs.count(), 1);
      await reason.fill("x".repeat(401));
      assert.equal((await reason.inputValue()).length, 400);
      await reason.fill("Failed to pull over for a traffic stop");
      await viewportFits(true, true);
      await shot(page, "overlay-create-reason.png");
      await reason.press("Enter");

      await eventually(async () => (await create.count()) === 0, { message: "the create panel to close" });
      await logs.getByText("3 entries").waitFor();
      await logs.getByText("Failed to pull over for a traffic stop").waitFor();
      const created = await h.requests((r) => r.method === "POST" && r.path === `/v1/servers/${GUILD}/punishments`);
      assert.equal(created.length, 1);
      assert.deepEqual(JSON.parse(created[0].body), {
        username: "PlayerOne_23",
        type: "Kick",
        reason: "Failed to pull over for a traffic stop",
      });
      assert.ok(app.native.logLines("overlay").includes("[overlay] Logged a Kick from the capture overlay"));
      await viewportFits(false, true);

      await page.keyboard.press("Escape");
      await eventually(async () => (await logs.count()) === 0, { message: "Escape to close the panels" });
      assert.equal(app.native.callsOf("dismiss_overlay").length, 0);
      await viewportFits(false, false);
      await page.keyboard.press("Escape");
      await eventually(() => app.native.callsOf("dismiss_overlay").length === 1, { message: "Escape to dismiss" });

      await page.keyboard.press("L");
      await logs.waitFor();
      await viewportFits(false, true);
      await stage({ stage: "capturing" });
      await eventually(async () => (await logs.count()) === 0, { message: "a new capture to close the logs" });
      await viewportFits(false, false);
      assertReportsChangeEachTime(sizes);
      assert.equal(app.native.callsOf("hold_overlay").length, 1, "all the input fell in one stage");
    });
  });

  it("offers the first nine types, shows a failed creation without its code, and keeps the form", async () => {
    const types = Array.from({ length: 12 }, (_, i) => ({ name: `Type ${i + 1}` }));
    await withOverlay({ currentState: captureStage(), seed: { punishmentTypes: types } }, async ({ app, page }) => {
      await page.getByTitle("Copy username").waitFor();
      await page.keyboard.press("P");
      const create = page.getByRole("region", { name: "Create Log" });
      await create.getByText("Press 1-9 to select type").waitFor();
      assert.equal(await create.getByRole("button", { name: /^Type \d+/ }).count(), 9);
      await page.keyboard.press("9");
      await create.getByText("Type 9", { exact: true }).waitFor();
      await h.control("queue", {
        method: "POST",
        path: `/v1/servers/${GUILD}/punishments`,
        status: 429,
        body: {
          error: "Too Many Requests",
          detail: "Slow down a little.",
          code: "RATE_LIMITED",
          issues: null,
          requestId: null,
          timestamp: "t",
        },
      });
      const reason = create.getByPlaceholder("Enter reason…");
      await reason.fill("Spamming the radio");
      await reason.press("Escape");
      assert.equal(await create.count(), 0, "Escape in the field closes the panels");
      await page.keyboard.press("p");
      await create.waitFor();
      await page.keyboard.press("9");
      await create.getByPlaceholder("Enter reason…").fill("Spamming the radio");
      await create.getByRole("button", { name: "Create" }).click();
      await create.getByRole("alert").getByText("Slow down a little.", { exact: true }).waitFor();
      assert.equal(await create.getByPlaceholder("Enter reason…").inputValue(), "Spamming the radio");
      assert.ok(app.native.logLines().includes("[notice] Couldn't log a Type 9 for PlayerOne_23: Slow down a little."));
      assert.ok(
        app.native.logLines().some((line) => line.startsWith("[overlay] Logging a punishment failed: RATE_LIMITED")),
      );
      await create.getByRole("button", { name: "Create" }).click();
      await eventually(async () => (await create.count()) === 0, { message: "the second try to succeed" });
    });
  });

  it("renders the service's text as text and says when a server has no types", async () => {
    const hostile = '<img src=x onerror="window.__injected=1">Bad';
    await withOverlay(
      {
        currentState: captureStage(),
        seed: {
          punishmentTypes: [],
          punishments: [
            {
              id: "h",
              username: "PlayerOne_23",
              robloxId: null,
              type: hostile,
              reason: hostile,
              proof: null,
              moderator: "",
              moderatorId: "77",
              issuedAt: 1_700_000_000,
              temporary: false,
              expiresAt: null,
              active: true,
              liftedEarly: false,
              previous: 0,
            },
          ],
        },
      },
      async ({ page }) => {
        await page.getByTitle("Copy username").waitFor();
        await page.keyboard.press("l");
        const logs = page.getByRole("region", { name: "Logs" });
        await logs.getByText("1 entry").waitFor();
        await logs.getByText("Staff member").waitFor();
        assert.equal(await logs.getByText(hostile, { exact: true }).count(), 2);
        assert.equal(await page.evaluate(() => window.__injected), undefined);
        await page.keyboard.press("p");
        await page.getByText("You can't log punishments in this server.").waitFor();
      },
    );
  });
});
