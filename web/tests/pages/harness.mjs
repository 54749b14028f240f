// Shared set-up of the page tests: the fake service, the test build served with its
// content security policy, Debian's Chromium, and one fresh browser context per test.

import { mkdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { chromium } from "playwright-core";
import { startFakeService } from "../fake-service/server.mjs";
import { FakeDesktop } from "./fake-desktop.mjs";
import { FakeNative } from "./fake-native.mjs";
import { startStaticServer } from "./static-server.mjs";

const webRoot = resolve(import.meta.dirname, "..", "..");
export const distDir = resolve(process.env.TAVRIN_PAGES_DIST ?? join(webRoot, "dist-pagetest"));
export const artifactsDir = resolve(process.env.TAVRIN_ARTIFACTS ?? join(webRoot, "..", "artifacts", "pages"));
// The file is one function expression; as a statement of its own it ends with a semicolon,
// which cannot stay inside the call built around it.
const bridgeSource = readFileSync(join(import.meta.dirname, "fake-bridge.js"), "utf8").replace(/;\s*$/, "");

const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

export async function startHarness() {
  const service = await startFakeService();
  const site = await startStaticServer({ root: distDir, serviceOrigin: service.url });
  service.setAllowedOrigin(site.url);
  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: CHROMIUM_FLAGS, timeout: 30_000 });
  mkdirSync(artifactsDir, { recursive: true });
  return {
    service,
    site,
    browser,
    async control(path, body) {
      const reply = await fetch(`${service.url}/__control/${path}`, {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify(body ?? {}),
      });
      if (!reply.ok) throw new Error(`control ${path}: ${reply.status} ${await reply.text()}`);
      return reply.json();
    },
    async requests(filter = () => true) {
      const { requests } = await this.control("requests");
      return requests.filter(filter);
    },
    /** A fresh browser profile with its own fake native side. */
    async newApp({ viewport = { width: 960, height: 660 }, reducedMotion = "reduce" } = {}) {
      await this.control("reset");
      const context = await browser.newContext({ viewport, reducedMotion, deviceScaleFactor: 1 });
      const native = new FakeNative({ serviceUrl: service.url });
      const desktop = new FakeDesktop(native);
      await native.install(context);
      const hosts = { api: service.url, discordCdn: `${service.url}/cdn` };
      const open = async (label, file, { clock } = {}) => {
        const page = await context.newPage();
        if (clock) await page.clock.install(clock === true ? {} : clock);
        await page.addInitScript(`(${bridgeSource})(${JSON.stringify({ label, hosts })})`);
        page.on("pageerror", (error) => native.logs.push({ label, level: 5, message: `[pageerror] ${error.message}` }));
        await page.goto(`${site.url}/${file}`);
        native.pages.set(label, page);
        return page;
      };
      return {
        context,
        native,
        desktop,
        openMain: (options) => open("main", "index.html", options),
        openOverlay: (options) => open("overlay", "overlay.html", options),
        openPanel: (options) => open("panel", "panel.html", options),
        close: () => context.close(),
      };
    },
    async stop() {
      await browser.close().catch(() => undefined);
      await site.close();
      await service.close();
    },
  };
}

/** Waits until `check` returns a truthy value, polling; fails after `timeoutMs`. */
export async function eventually(check, { timeoutMs = 5_000, intervalMs = 25, message = "condition" } = {}) {
  const until = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > until)
      throw new Error(
        `timed out waiting for ${message}; last: ${last instanceof Error ? last.message : JSON.stringify(last)}`,
      );
    await new Promise((done) => setTimeout(done, intervalMs));
  }
}
