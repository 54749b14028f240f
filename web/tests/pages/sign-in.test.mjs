import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { artifactsDir, eventually, startHarness } from "./harness.mjs";
import { SERVERS, signIn } from "./flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

describe("sign-in", () => {
  it("signs in end to end with a verifier that hashes to the challenge, keeping the token out of page storage", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      const page = await app.openMain();
      await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
      await page
        .getByText("You'll be sent to Discord in your browser, and once you've signed in it'll bring you back to Jix.")
        .waitFor();
      await page.evaluate(() => document.fonts.ready);
      await page.waitForTimeout(600); // the card's entrance
      await page.screenshot({ path: join(artifactsDir, "sign-in.png") });

      await page.getByRole("button", { name: "Continue with Discord" }).click();
      await page.getByRole("button", { name: "Waiting for Discord" }).waitFor();
      await eventually(() => app.native.opened.length === 1, { message: "the browser to open" });
      assert.match(app.native.opened[0], /^https:\/\/discord\.com\/oauth2\/authorize/);
      const authorize = await h.requests((r) => r.path === "/v1/oauth/desktop/authorize");
      assert.match(new URLSearchParams(authorize[0].query).get("challenge"), /^[A-Za-z0-9_-]{43}$/);
      const verifier = await page.evaluate(() => JSON.parse(localStorage.getItem("jix.signIn.verifier")).value);
      assert.match(verifier, /^[A-Za-z0-9_-]{64}$/);
      await page.screenshot({ path: join(artifactsDir, "sign-in-waiting.png") });

      const { ticket } = await h.control("approve");
      await app.native.deliver("main", "deep-link://new-url", [`jix://auth?ticket=${ticket}`]);
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await page.getByRole("button", { name: "LC Fire Dept" }).waitFor();

      const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("jix.session")));
      assert.equal(stored.session, undefined, "page storage holds no token");
      assert.equal(stored.guildId, null);
      assert.equal(stored.user.username, "mira.k");
      assert.ok(app.native.keychain, "the credential store holds the token");
      assert.equal(await page.evaluate(() => localStorage.getItem("jix.signIn.verifier")), null);
      const servers = await h.requests((r) => r.path === "/v1/oauth/servers");
      assert.equal(servers.at(-1).headers["x-session"], app.native.keychain);
      assert.ok(app.native.logLines("main").includes("[auth] Signed in with Discord"));

      // A reload reads the token back from the credential store.
      await page.reload();
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
    } finally {
      await app.close();
    }
  });

  it("redeems a ticket delivered twice only once", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      const page = await app.openMain();
      const ticket = await signIn(h, app, page);
      await app.native.deliver("main", "deep-link://new-url", [
        `jix://auth?ticket=${ticket}`,
        `jix://auth?ticket=${ticket}`,
      ]);
      await page.waitForTimeout(200);
      assert.equal((await h.requests((r) => r.path === "/v1/oauth/desktop/redeem")).length, 1);
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
    } finally {
      await app.close();
    }
  });

  it("redeems the ticket the program was started with", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      const page = await app.openMain();
      await page.getByRole("button", { name: "Continue with Discord" }).click();
      await eventually(() => app.native.opened.length > 0);
      const { ticket } = await h.control("approve");
      // A second launch started by the browser: the page reloads and finds the link at start.
      app.native.startLinks = [`jix://auth?ticket=${ticket}`];
      await page.reload();
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
    } finally {
      await app.close();
    }
  });

  it("refuses a ticket that comes back after the verifier expired", async () => {
    const app = await h.newApp();
    try {
      const page = await app.openMain({ clock: true });
      await page.getByRole("button", { name: "Continue with Discord" }).click();
      await eventually(() => app.native.opened.length > 0);
      const { ticket } = await h.control("approve");
      await page.clock.fastForward("11:00");
      await app.native.deliver("main", "deep-link://new-url", [`jix://auth?ticket=${ticket}`]);
      await page
        .getByRole("alert")
        .filter({ hasText: "Sign-in took too long to come back. Try again from here." })
        .waitFor();
      assert.equal((await h.requests((r) => r.path === "/v1/oauth/desktop/redeem")).length, 0);
      assert.ok(app.native.logLines().includes("[notice] Sign-in took too long to come back from Discord"));
    } finally {
      await app.close();
    }
  });

  it("shows the service's detail when the verifier does not match", async () => {
    const app = await h.newApp();
    try {
      const page = await app.openMain();
      await page.getByRole("button", { name: "Continue with Discord" }).click();
      await eventually(() => app.native.opened.length > 0);
      const { ticket } = await h.control("approve");
      await page.evaluate(() =>
        localStorage.setItem("jix.signIn.verifier", JSON.stringify({ value: "x".repeat(64), at: Date.now() })),
      );
      await app.native.deliver("main", "deep-link://new-url", [`jix://auth?ticket=${ticket}`]);
      await page.getByRole("alert").filter({ hasText: "The sign-in could not be verified. Try again." }).waitFor();
      assert.ok(
        app.native
          .logLines()
          .some((line) => line.startsWith("[auth] Could not redeem the sign-in ticket: VERIFIER_MISMATCH")),
      );
    } finally {
      await app.close();
    }
  });

  for (const [link, text] of [
    ["jix://auth?error=CANCELLED", "Sign-in was cancelled in Discord."],
    ["jix://auth?error=ACCESS_DENIED", "Sign-in didn't finish. Try again from here."],
  ]) {
    it(`shows "${text}" for ${link}`, async () => {
      const app = await h.newApp();
      try {
        const page = await app.openMain();
        await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
        await app.native.deliver("main", "deep-link://new-url", [link]);
        await page.getByRole("alert").filter({ hasText: text }).waitFor();
      } finally {
        await app.close();
      }
    });
  }

  it("ignores links to another host or of another scheme even with a ticket", async () => {
    const app = await h.newApp();
    try {
      const page = await app.openMain();
      await page.getByRole("button", { name: "Continue with Discord" }).click();
      await eventually(() => app.native.opened.length > 0);
      const { ticket } = await h.control("approve");
      await app.native.deliver("main", "deep-link://new-url", [
        `jix://other?ticket=${ticket}`,
        `https://auth/?ticket=${ticket}`,
        "not a url",
      ]);
      await page.waitForTimeout(200);
      assert.equal((await h.requests((r) => r.path === "/v1/oauth/desktop/redeem")).length, 0);
      await page.getByRole("button", { name: "Waiting for Discord" }).waitFor();
    } finally {
      await app.close();
    }
  });

  it("sends one request for a double click on Continue with Discord and on Refresh Servers", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      const page = await app.openMain();
      await page.getByRole("button", { name: "Continue with Discord" }).dblclick();
      await eventually(() => app.native.opened.length > 0, { message: "the browser to open" });
      await page.waitForTimeout(500);
      assert.equal(app.native.opened.length, 1, "one browser tab");
      assert.equal((await h.requests((r) => r.path === "/v1/oauth/desktop/authorize")).length, 1);

      const { ticket } = await h.control("approve");
      await app.native.deliver("main", "deep-link://new-url", [`jix://auth?ticket=${ticket}`]);
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await page.getByRole("button", { name: "Refresh Servers" }).dblclick();
      await eventually(async () => (await h.requests((r) => r.path === "/v1/me/servers/refresh")).length > 0, {
        message: "the refresh",
      });
      await page.waitForTimeout(500);
      assert.equal((await h.requests((r) => r.path === "/v1/me/servers/refresh")).length, 1);
    } finally {
      await app.close();
    }
  });
});
