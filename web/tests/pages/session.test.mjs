import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, startHarness } from "./harness.mjs";
import { SERVERS, signIn } from "./flows.mjs";
import { GUILD, gameData, openSignedIn, shot, signOutThroughMenu, splashGone } from "./dashboard-flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

/** Stores a signed-in session as a previous run of the program left it. */
async function storedSession(app, { guildId = null, legacy = false } = {}) {
  const { token, user } = await h.control("issue-token");
  const record = {
    user,
    expiresAt: Math.floor(Date.now() / 1000) + 3600,
    guildId,
    ...(legacy ? { session: token } : {}),
  };
  if (!legacy) app.native.keychain = token;
  await app.context.addInitScript((text) => {
    if (!sessionStorage.getItem("seeded")) {
      localStorage.setItem("jix.session", text);
      sessionStorage.setItem("seeded", "1");
    }
  }, JSON.stringify(record));
  return token;
}

describe("session", () => {
  it("signs out on a 401 from the servers list without a logout request", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      await storedSession(app);
      await h.control("revoke-tokens");
      const page = await app.openMain();
      await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
      assert.equal((await h.requests((r) => r.path === "/v1/oauth/logout")).length, 0);
      assert.ok(app.native.logLines().includes("[auth] Session expired, signing out"));
      await eventually(() => app.native.keychain === null, { message: "the token to be deleted" });
      assert.equal(await page.evaluate(() => localStorage.getItem("jix.session")), null);
    } finally {
      await app.close();
    }
  });

  it("signs out to the sign-in screen, saying why, on a 401 from any call of the session", async () => {
    const app = await h.newApp();
    try {
      const page = await openSignedIn(h, app, { guildId: GUILD, guilds: { [GUILD]: gameData() } });
      const card = page.getByRole("region", { name: "Your Shift" });
      await card.getByRole("button", { name: "Start Shift" }).waitFor();
      await splashGone(page);
      await h.control("revoke-tokens");
      // A refresh running in the background may meet the 401 first and sign out before the
      // press lands: the button is gone then, and the sign-out is the same.
      await card
        .getByRole("button", { name: "Start Shift" })
        .click({ timeout: 10_000 })
        .catch(() => {});
      await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
      await page
        .getByRole("alert")
        .getByText("Your session with Jix ended, so you were signed out. Sign in again to carry on.")
        .waitFor();
      assert.equal(await page.getByRole("region", { name: "Your Shift" }).count(), 0);
      assert.equal((await h.requests((r) => r.path === "/v1/oauth/logout")).length, 0);
      assert.equal(app.native.logLines().filter((line) => line === "[auth] Session expired, signing out").length, 1);
      await eventually(() => app.native.keychain === null, { message: "the token to be deleted" });
      await shot(page, "signed-out-after-401");
    } finally {
      await app.close();
    }
  });

  it("keeps the session on a 503 and shows the service's detail, with the cached list", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      await storedSession(app);
      const page = await app.openMain();
      await page.getByRole("button", { name: "LC Fire Dept" }).waitFor();
      await h.control("queue", {
        method: "GET",
        path: "/v1/oauth/servers",
        status: 503,
        body: {
          error: "Unavailable",
          detail: "Jix is down for maintenance.",
          code: "MAINTENANCE",
          issues: null,
          requestId: null,
          timestamp: "t",
        },
      });
      await page.reload();
      await page.getByText("Jix is down for maintenance.").waitFor();
      await page.getByRole("button", { name: "LC Fire Dept" }).waitFor(); // the persisted list
      assert.ok(app.native.keychain);
      assert.ok(
        app.native
          .logLines()
          .some((line) => line === "[notice] Your servers couldn't be loaded: Jix is down for maintenance."),
      );
    } finally {
      await app.close();
    }
  });

  for (const [name, stored] of [
    ["null", "null"],
    ["an array", "[]"],
    ["a record without a numeric expiresAt", JSON.stringify({ user: { id: "1" }, expiresAt: "soon", guildId: null })],
    ["broken JSON", "{"],
  ]) {
    it(`counts a stored session of ${name} as signed out`, async () => {
      const app = await h.newApp();
      try {
        app.native.keychain = "some-token";
        await app.context.addInitScript((text) => localStorage.setItem("jix.session", text), stored);
        const page = await app.openMain();
        await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
        assert.equal(app.native.callsOf("session_token").length, 0, "no keychain read without a record");
      } finally {
        await app.close();
      }
    });
  }

  it("moves a token stored by an older release into the credential store", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      const token = await storedSession(app, { legacy: true });
      const page = await app.openMain();
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await eventually(() => app.native.keychain === token, { message: "the token to move" });
      await eventually(
        async () => (await page.evaluate(() => JSON.parse(localStorage.getItem("jix.session")))).session === undefined,
        {
          message: "the record to be rewritten without its token",
        },
      );
    } finally {
      await app.close();
    }
  });

  it("signs out with a logout request that still carries the token, and leaves no cached entries", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      const page = await app.openMain();
      await signIn(h, app, page);
      const token = app.native.keychain;
      await page.getByRole("button", { name: "LC Fire Dept" }).waitFor();
      assert.ok(
        await page.evaluate(() => Object.keys(localStorage).some((key) => key.startsWith("jix.cache:servers:"))),
      );
      await signOutThroughMenu(page);
      await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
      const logout = await eventually(async () => (await h.requests((r) => r.path === "/v1/oauth/logout"))[0], {
        message: "logout",
      });
      assert.equal(logout.headers["x-session"], token);
      assert.equal(app.native.keychain, null);
      assert.deepEqual(
        await page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith("jix.cache:"))),
        [],
      );
    } finally {
      await app.close();
    }
  });

  it("clears a chosen server that is no longer in the list", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: [SERVERS[0]] });
      await storedSession(app, { guildId: "900000000000000777" });
      const page = await app.openMain();
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await eventually(
        async () => (await page.evaluate(() => JSON.parse(localStorage.getItem("jix.session")))).guildId === null,
        {
          message: "the choice to be cleared",
        },
      );
    } finally {
      await app.close();
    }
  });

  it("keeps the overlay's session in step with the main window through the storage event", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      const main = await app.openMain();
      const overlay = await app.openOverlay();
      await overlay.waitForFunction(() => window.__tavrinTest?.currentSession);
      assert.equal(await overlay.evaluate(() => window.__tavrinTest.currentSession()), null);
      await signIn(h, app, main);
      await overlay.waitForFunction(() => window.__tavrinTest.currentSession()?.session);
      assert.equal(await overlay.evaluate(() => window.__tavrinTest.currentSession().session), app.native.keychain);

      await main.getByRole("button", { name: "Liberty County RP" }).click();
      await overlay.waitForFunction(() => window.__tavrinTest.currentSession()?.guildId === "900000000000000001");

      await signOutThroughMenu(main);
      await overlay.waitForFunction(() => window.__tavrinTest.currentSession() === null);
    } finally {
      await app.close();
    }
  });

  it("refreshes the servers from Discord and shows the new list without writing the cache", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: [SERVERS[0]] });
      const page = await app.openMain();
      await signIn(h, app, page);
      await page.getByRole("button", { name: "Liberty County RP" }).waitFor();
      await h.control("seed", { servers: SERVERS });
      await page.evaluate(() => window.__tavrinTest.account.refreshServers());
      await page.getByRole("button", { name: "LC Fire Dept" }).waitFor();
      const paths = (await h.requests((r) => r.path.startsWith("/v1/me") || r.path === "/v1/oauth/servers")).map(
        (r) => `${r.method} ${r.path}`,
      );
      assert.deepEqual(paths.slice(-2), ["POST /v1/me/servers/refresh", "GET /v1/oauth/servers"]);
      const cached = await page.evaluate(
        () => Object.entries(localStorage).find(([key]) => key.startsWith("jix.cache:servers:"))[1],
      );
      assert.equal(JSON.parse(cached).length, 1);
    } finally {
      await app.close();
    }
  });

  it("drops a servers reply that arrives after the user signed out", async () => {
    const app = await h.newApp();
    try {
      await h.control("seed", { servers: SERVERS });
      await storedSession(app);
      // Late enough to land after the start splash has closed and the user has signed out.
      await h.control("queue", {
        method: "GET",
        path: "/v1/oauth/servers",
        status: 401,
        delayMs: 2_500,
        body: {
          error: "Unauthorized",
          detail: "Gone",
          code: "UNAUTHORIZED",
          issues: null,
          requestId: null,
          timestamp: "t",
        },
      });
      const page = await app.openMain();
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await signOutThroughMenu(page);
      await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
      await page.waitForTimeout(2_500);
      assert.equal(app.native.logLines().includes("[auth] Session expired, signing out"), false);
      await page.getByRole("heading", { name: "Sign in to Jix" }).waitFor();
    } finally {
      await app.close();
    }
  });
});
