import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { historyEntry } from "./fake-desktop.mjs";
import { artifactsDir, eventually, startHarness } from "./harness.mjs";
import { GUILD, gameData, openSignedIn, shot, splashGone } from "./dashboard-flows.mjs";
import { SERVERS } from "./flows.mjs";
import { brokenPictures } from "./layout-check.mjs";
import { captureStage, openOverlay } from "./overlay-fixture.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

const WITH_ICONS = SERVERS.map((server) => ({ ...server, icon: "5f3c9a" }));

/** Game data whose every picture has an address: headshots, member avatars, the user's own. */
function pictured(serviceUrl) {
  const data = gameData();
  const headshots = Object.fromEntries(
    data.players.map((player) => [String(player.id), `${serviceUrl}/cdn/headshots/${player.id}.png`]),
  );
  data.snapshot.headshots = headshots;
  data.headshots = { ...headshots, 1003: `${serviceUrl}/cdn/headshots/1003.png` };
  for (const member of Object.values(data.members)) member.avatar = "a1b2c3";
  return data;
}

async function picturesSettled(page) {
  await eventually(() => page.evaluate(() => [...document.images].every((image) => image.complete)), {
    message: "the pictures to load or fail",
  });
}

// Each case opens a screen whose outside pictures all fail, and names a fallback it shows.
const CASES = [
  {
    name: "the Mod Panel: server icon, headshots, avatars",
    shot: "pictures-broken-mod-panel",
    open: async (app) => {
      await h.control("seed", {
        user: { id: "310000000000000001", username: "mira.k", displayName: "Mira K", avatar: "f00d" },
      });
      const page = await openSignedIn(h, app, {
        guildId: GUILD,
        servers: WITH_ICONS,
        guilds: { [GUILD]: pictured(h.service.url) },
      });
      await page.getByRole("region", { name: "On Duty" }).getByText("Dana").waitFor();
      await page.getByRole("region", { name: "Punishment Logs" }).getByText("GhostRider").waitFor();
      await splashGone(page);
      return { page, fallback: page.getByRole("region", { name: "On Duty" }).getByText("D", { exact: true }) };
    },
  },
  {
    name: "History: the captured players' avatars",
    shot: "pictures-broken-history",
    open: async (app) => {
      app.desktop.history = [
        historyEntry("Kestrel_Nine", {
          displayName: "Kestrel",
          userId: 7001,
          avatarUrl: `${h.service.url}/cdn/headshots/7001.png`,
        }),
      ];
      const page = await openSignedIn(h, app);
      await splashGone(page);
      await page.getByRole("button", { name: "Account" }).click();
      await page.getByRole("menuitem", { name: "Settings" }).click();
      await page
        .getByRole("navigation", { name: "Settings" })
        .getByRole("button", { name: "History", exact: true })
        .click();
      const list = page.getByRole("listbox", { name: "Captures" });
      await list.getByText("Kestrel", { exact: true }).waitFor();
      return { page, fallback: list.locator("img[src='/iconDecorated.png']") };
    },
  },
];

describe("pictures from outside", () => {
  for (const { name, shot: file, open } of CASES) {
    it(`fall back when they fail to load: ${name}`, async () => {
      const app = await h.newApp();
      try {
        await h.control("seed", { brokenImages: true });
        const { page, fallback } = await open(app);
        await picturesSettled(page);
        // The browser marks a failed picture complete a moment before the component's error
        // handler swaps in its fallback: wait for the swap instead of reading at that moment.
        await eventually(async () => (await brokenPictures(page)).length === 0, {
          message: "every failed picture to give way to its fallback",
        });
        assert.deepEqual(await brokenPictures(page), []);
        await fallback.first().waitFor();
        await shot(page, file);
      } finally {
        await app.close();
      }
    });
  }

  it("fall back when they fail to load: the overlay's server icon, avatar and moderators", async () => {
    const broken = (path) => `${h.service.url}/cdn/${path}`;
    const overlay = await openOverlay(h, {
      servers: WITH_ICONS,
      serviceSeed: { brokenImages: true },
      seed: { headshots: { 1234567: broken("headshots/1234567.png") } },
    });
    try {
      const { page, stage } = overlay;
      await stage(
        captureStage("PlayerOne_23", { id: 1234567, name: "PlayerOne_23", avatarUrl: broken("avatars/1234567.png") }),
      );
      await page.getByRole("button", { name: "Logs" }).click();
      const logs = page.getByRole("region", { name: "Logs" });
      await logs.getByText("Alex R").waitFor();
      await picturesSettled(page);
      assert.deepEqual(await brokenPictures(page), []);
      await logs.getByText("AR", { exact: true }).waitFor();
      await page.getByRole("region", { name: "Capture" }).getByText("LC", { exact: true }).waitFor();
      await page.screenshot({ path: join(artifactsDir, "pictures-broken-overlay.png"), omitBackground: true });
    } finally {
      await overlay.app.close();
    }
  });
});
