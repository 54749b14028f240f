import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { distDir, eventually, startHarness } from "./harness.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

async function withMain(run, options) {
  const app = await h.newApp();
  try {
    const page = await app.openMain(options);
    await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
    await page.waitForFunction(() => window.__tavrinTest?.commands);
    await run(page, app);
  } finally {
    await app.close();
  }
}

describe("page guard", () => {
  it("swallows the developer and view-source keys and lets everything else through", async () => {
    await withMain(async (page) => {
      await page.evaluate(() => {
        window.__keys = [];
        window.addEventListener(
          "keydown",
          (event) =>
            ["Control", "Shift", "Alt", "Meta"].includes(event.key) ||
            window.__keys.push(
              `${event.ctrlKey ? "Ctrl+" : ""}${event.altKey ? "Alt+" : ""}${event.shiftKey ? "Shift+" : ""}${event.key}`,
            ),
        );
        const input = document.createElement("input");
        input.id = "probe";
        document.body.append(input);
      });
      for (const combo of [
        "F12",
        "Control+Shift+I",
        "Control+Alt+J",
        "Control+Shift+C",
        "Control+U",
        "Control+Shift+U",
        "Control+Alt+U",
      ]) {
        await page.keyboard.press(combo);
      }
      assert.deepEqual(await page.evaluate(() => window.__keys), ["Ctrl+Shift+U", "Ctrl+Alt+U"]);

      await page.fill("#probe", "LateNightDriver");
      await page.evaluate(() => {
        window.__prevented = [];
        window.addEventListener(
          "keydown",
          (event) => event.key === "Control" || window.__prevented.push(event.defaultPrevented),
        );
      });
      await page.focus("#probe");
      await page.keyboard.press("Control+A");
      await page.keyboard.press("Control+C");
      assert.deepEqual(await page.evaluate(() => window.__prevented), [false, false]);
    });
  });

  it("allows the context menu only inside text fields, text selection there and in the texts marked selectable, and never dragging", async () => {
    await withMain(async (page) => {
      await page.evaluate(() => {
        const input = document.createElement("input");
        input.id = "probe";
        document.body.append(input);
        window.__menus = [];
        window.addEventListener("contextmenu", (event) =>
          window.__menus.push([event.target.id || event.target.tagName, event.defaultPrevented]),
        );
      });
      await page.click("#probe", { button: "right" });
      await page.getByRole("heading", { name: "Sign in to Jix" }).click({ button: "right" });
      assert.deepEqual(await page.evaluate(() => window.__menus), [
        ["probe", false],
        ["sign-in-heading", true],
      ]);
      const [insideField, outside, drag] = await page.evaluate(() => {
        const fire = (target, type) => {
          const event = new Event(type, { bubbles: true, cancelable: true });
          target.dispatchEvent(event);
          return event.defaultPrevented;
        };
        return [
          fire(document.getElementById("probe"), "selectstart"),
          fire(document.querySelector("h1"), "selectstart"),
          fire(document.querySelector("img"), "dragstart"),
        ];
      });
      assert.deepEqual([insideField, outside, drag], [false, true, true]);
    });
  });
});

describe("bridge and logs", () => {
  it("logs a failed command once under ipc and hands the caller the same error string", async () => {
    await withMain(async (page, app) => {
      app.native.rejectWith("history", "Something went wrong. Try again. (E_RUNTIME)");
      const error = await page.evaluate(() =>
        window.__tavrinTest.commands.history().then(
          () => "resolved",
          (e) => e,
        ),
      );
      assert.equal(error, "Something went wrong. Try again. (E_RUNTIME)");
      assert.deepEqual(
        app.native.logs.filter((line) => line.message.startsWith("[ipc]")).map((line) => [line.level, line.message]),
        [[5, "[ipc] history: Something went wrong. Try again. (E_RUNTIME)"]],
      );
      assert.deepEqual(app.native.callsOf("history")[0].args, {});
    });
  });

  it("calls commands by their names with camelCase arguments", async () => {
    await withMain(async (page, app) => {
      await page.evaluate(async () => {
        const { commands } = window.__tavrinTest;
        await commands.notify("Shift started", null);
        await commands.resizeOverlay(320, true, false);
        await commands.labelCaptureKeybind("kb_1", "Main", "windows");
      });
      assert.deepEqual(
        ["notify", "resize_overlay", "label_capture_keybind"].map((cmd) => app.native.callsOf(cmd)[0].args),
        [
          { title: "Shift started", body: null, source: null },
          { height: 320, left: true, right: false },
          { id: "kb_1", name: "Main", platform: "windows" },
        ],
      );
    });
  });

  it("hands install progress to the caller over a channel", async () => {
    await withMain(async (page, app) => {
      app.native.reply("install_update", async (args, label) => {
        for (const message of [
          { event: "started", total: 100 },
          { event: "progress", downloaded: 40 },
          { event: "installing" },
        ])
          await app.native.deliver(label, args.progress.channel, message);
        return null;
      });
      const seen = await page.evaluate(async () => {
        const messages = [];
        await window.__tavrinTest.commands.installUpdate((message) => messages.push(message));
        return messages;
      });
      assert.deepEqual(seen, [
        { event: "started", total: 100 },
        { event: "progress", downloaded: 40 },
        { event: "installing" },
      ]);
    });
  });

  it("logs uncaught errors and unhandled rejections with the page's scope", async () => {
    await withMain(async (page, app) => {
      await page.evaluate(() => {
        Promise.reject(window.__tavrinTest.networkError());
        setTimeout(() => {
          throw new TypeError("boom");
        });
      });
      await eventually(() => app.native.logLines().includes("[main] Uncaught error: TypeError: boom"), {
        message: "the uncaught error line",
      });
      assert.ok(app.native.logLines().includes("[main] Unhandled rejection: NETWORK_ERROR: Jix could not be reached"));
    });
  });
});

describe("built pages", () => {
  it("carry no inline script, and an inline script added at run time does not run", async () => {
    for (const file of ["index.html", "overlay.html", "panel.html"]) {
      const html = readFileSync(join(distDir, file), "utf8");
      assert.equal(/<script(?![^>]*\bsrc=)[^>]*>/i.test(html), false, `${file} has an inline script`);
      assert.match(html, /<html lang="en" class="dark">/);
      assert.match(html, /<title>Tavrin<\/title>/);
    }
    await withMain(async (page) => {
      const ran = await page.evaluate(async () => {
        const script = document.createElement("script");
        script.textContent = "window.__inlineRan = true";
        document.body.append(script);
        await new Promise((done) => setTimeout(done, 50));
        return window.__inlineRan === true;
      });
      assert.equal(ran, false);
    });
  });

  it("keep the web-service client out of the panel page", () => {
    const seen = new Set();
    const texts = [];
    const visit = (path) => {
      if (seen.has(path)) return;
      seen.add(path);
      const text = readFileSync(join(distDir, path), "utf8");
      texts.push(text);
      for (const match of text.matchAll(/(?:from\s*|import\s*\(\s*|import\s*)["']\.\/([^"']+\.js)["']/g))
        visit(join("assets", match[1]));
    };
    const html = readFileSync(join(distDir, "panel.html"), "utf8");
    for (const match of html.matchAll(/(?:src|href)="\/(assets\/[^"]+\.js)"/g)) visit(match[1]);
    assert.ok(seen.size > 0);
    const all = texts.join("\n");
    for (const marker of ["/v1/oauth", "x-session", "idempotency-key", "jix.signIn.verifier"])
      assert.equal(all.includes(marker), false, `panel includes ${marker}`);
  });

  it("renders the overlay and panel pages on a transparent background", async () => {
    const app = await h.newApp();
    try {
      for (const open of [app.openOverlay, app.openPanel]) {
        const page = await open();
        await page.waitForFunction(
          () =>
            (document.getElementById("root")?.childElementCount ?? 0) > 0 &&
            document.documentElement.classList.contains("dark"),
        );
        const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
        assert.equal(background, "rgba(0, 0, 0, 0)");
      }
    } finally {
      await app.close();
    }
  });
});

describe("image cache", () => {
  it("keeps the 400 images added last at the next start", async () => {
    await withMain(async (page) => {
      const cdn = `${h.service.url}/cdn`;
      await page.evaluate(async (base) => {
        const cache = await caches.open("jix-discord-images-v1");
        for (let i = 0; i < 450; i += 1)
          await cache.put(`${base}/avatars/${i}/h.png`, new Response(new Blob(["x"], { type: "image/png" })));
      }, cdn);
      await page.reload();
      await page.waitForFunction(() => window.__tavrinTest?.preloadImageCache);
      const keys = await page.evaluate(async () => {
        await window.__tavrinTest.preloadImageCache();
        const cache = await caches.open("jix-discord-images-v1");
        return (await cache.keys()).map((request) => request.url);
      });
      assert.equal(keys.length, 400);
      assert.equal(keys[0], `${cdn}/avatars/50/h.png`);
      assert.equal(keys.at(-1), `${cdn}/avatars/449/h.png`);
      const local = await page.evaluate((url) => window.__tavrinTest.cachedImageUrl(url), `${cdn}/avatars/449/h.png`);
      assert.match(local, /^blob:/);
    });
  });

  it("returns the network URL first and the local copy once downloaded", async () => {
    await withMain(async (page) => {
      const url = `${h.service.url}/cdn/avatars/7/abc.png?size=64`;
      assert.equal(await page.evaluate((u) => window.__tavrinTest.cachedImageUrl(u), url), url);
      await page.waitForFunction((u) => window.__tavrinTest.cachedImageUrl(u).startsWith("blob:"), url);
      // The copy lands in Cache Storage just after the local URL is recorded.
      await eventually(
        () => page.evaluate(async (u) => Boolean(await (await caches.open("jix-discord-images-v1")).match(u)), url),
        {
          message: "the cached copy",
        },
      );
      assert.equal(await page.evaluate(() => window.__tavrinTest.cachedImageUrl("")), null);
      assert.equal((await h.requests((r) => r.path === "/cdn/avatars/7/abc.png")).length, 1);
    });
  });
});
