import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { SERVERS } from "./flows.mjs";
import { eventually, startHarness } from "./harness.mjs";
import { GUILD, openSignedIn, shot, splashGone } from "./dashboard-flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

const splash = (page) => page.locator(".fixed [role='status'][aria-live='polite']");
const splashText = async (page) =>
  (await splash(page).count()) ? await splash(page).getAttribute("aria-label") : null;

describe("boot gate", () => {
  it("gives a hanging update check 6 s, then waits at most 5 s for the live feed", async () => {
    const app = await h.newApp();
    try {
      app.native.reply("check_update", () => new Promise(() => undefined));
      const page = await openSignedIn(h, app, { guildId: GUILD, clock: true });
      await eventually(async () => (await splashText(page)) === "Checking for updates", {
        message: "the checking splash",
      });
      await page.clock.runFor(5_900);
      assert.equal(await splashText(page), "Checking for updates");
      await page.clock.runFor(200);
      await eventually(async () => (await splashText(page)) === "Connecting to Liberty County RP", {
        message: "the connecting splash",
      });
      await page.clock.runFor(4_700);
      assert.equal(await splashText(page), "Connecting to Liberty County RP");
      await page.clock.runFor(400);
      await eventually(async () => (await splashText(page)) === null, { message: "the splash to close" });
      await page.getByRole("region", { name: "Your Shift" }).waitFor();
    } finally {
      await app.close();
    }
  });

  it("holds a fast start without a server for 900 ms", async () => {
    const app = await h.newApp();
    try {
      const page = await openSignedIn(h, app, { clock: true });
      await eventually(async () => (await splashText(page)) === "Starting up", { message: "the starting splash" });
      await page.clock.runFor(800);
      assert.equal(await splashText(page), "Starting up");
      await page.clock.runFor(150);
      await eventually(async () => (await splashText(page)) === null, { message: "the splash to close" });
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
    } finally {
      await app.close();
    }
  });

  it("installs an offered update at once and shows its progress", async () => {
    const app = await h.newApp();
    try {
      app.desktop.update = { version: "1.0.3", total: 4_000, progress: [1_000, 2_000], holdDownload: true };
      const page = await openSignedIn(h, app);
      await eventually(async () => (await splashText(page)) === "Downloading the latest version · 50%", {
        message: "the download splash",
      });
      await shot(page, "splash-downloading");
      assert.equal(
        await page.getByRole("heading", { name: "Your Servers" }).count(),
        0,
        "nothing shows behind a running update",
      );
    } finally {
      await app.close();
    }
  });

  it("offers only the download after an update is refused for its signature", async () => {
    const app = await h.newApp();
    try {
      app.desktop.update = {
        version: "1.0.3",
        total: 10,
        progress: [10],
        fail: "The update was refused. (E_UPDATE_SIGNATURE)",
      };
      const page = await openSignedIn(h, app);
      await eventually(async () => (await splashText(page))?.startsWith("This update can't install by itself."), {
        message: "the rejected splash",
      });
      assert.equal(
        await splashText(page),
        "This update can't install by itself. Download the latest version from tavrin.app to keep using Tavrin.",
      );
      await page.getByRole("button", { name: "Download from tavrin.app" }).waitFor();
      assert.equal(await page.getByRole("button", { name: "Try again" }).count(), 0);
      await shot(page, "splash-update-rejected");
      await page.getByRole("button", { name: "Download from tavrin.app" }).click();
      await eventually(() => app.native.opened.includes("https://tavrin.app/download"), {
        message: "the download page to open",
      });
    } finally {
      await app.close();
    }
  });

  it("offers to try again after a failed download", async () => {
    const app = await h.newApp();
    try {
      app.desktop.update = { version: "1.0.3", fail: "Something went wrong. Try again. (E_RUNTIME)" };
      const page = await openSignedIn(h, app);
      await eventually(
        async () => (await splashText(page)) === "The update didn't download. Check your connection and try again.",
        { message: "the failed splash" },
      );
      await page.getByRole("button", { name: "Try again" }).click();
      await eventually(() => app.native.callsOf("install_update").length === 2, { message: "a second install" });
    } finally {
      await app.close();
    }
  });

  it("shows the server-switch splash for at most 3.5 s", async () => {
    const app = await h.newApp();
    try {
      const page = await openSignedIn(h, app, { guildId: GUILD, clock: true });
      await eventually(async () => (await splashText(page)) === "Connecting to Liberty County RP", {
        message: "the connecting splash",
      });
      await page.clock.runFor(5_100);
      await eventually(async () => (await splashText(page)) === null, { message: "the first splash to close" });
      await page.getByRole("button", { name: "Server: Liberty County RP" }).click();
      await page.getByRole("menuitem", { name: "LC Fire Dept" }).click();
      await eventually(async () => (await splashText(page)) === "Loading LC Fire Dept", {
        message: "the switch splash",
      });
      await page.clock.runFor(3_400);
      assert.equal(await splashText(page), "Loading LC Fire Dept");
      await page.clock.runFor(200);
      await eventually(async () => (await splashText(page)) === null, { message: "the switch splash to close" });
    } finally {
      await app.close();
    }
  });
});

describe("update card", () => {
  it("appears from the hourly check and installs on request", async () => {
    const app = await h.newApp();
    try {
      const page = await openSignedIn(h, app, { clock: true });
      await eventually(async () => (await splashText(page)) === "Starting up", { message: "the starting splash" });
      await page.clock.runFor(1_000);
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      app.desktop.update = { version: "1.0.3", total: 2_000, progress: [500], holdDownload: true };
      await page.clock.fastForward(3_600_000);
      const card = page.getByRole("status", { name: "Update required" });
      await card.getByText("Tavrin 1.0.3").waitFor();
      await card
        .getByText("This update is required. Tavrin closes for a few seconds while it installs, then reopens.")
        .waitFor();
      await shot(page, "update-card");
      await card.getByRole("button", { name: "Restart to update" }).click();
      await card.getByText("Downloading the update… 25%").waitFor();
      await card.getByRole("progressbar", { name: "Update download" }).waitFor();
    } finally {
      await app.close();
    }
  });
});

describe("frame", () => {
  it("lists servers with their departments and picks one", async () => {
    const app = await h.newApp();
    try {
      const servers = [
        ...SERVERS,
        {
          id: "900000000000000003",
          name: "Liberty County Sheriff",
          icon: null,
          tier: "staff",
          network: { role: "department", name: "LC Sheriff's Office", mainGuildId: "900000000000000001" },
        },
        { id: "900000000000000004", name: "Harbor City Roleplay", icon: null, tier: "management", network: null },
        { id: "900000000000000005", name: "Midnight Highway RP", icon: null, tier: "staff", network: null },
      ];
      const page = await openSignedIn(h, app, { servers });
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await splashGone(page);
      await page.getByText("With departments").waitFor();
      await page.getByText("Main server · 2 departments").waitFor();
      await page.getByRole("heading", { name: "Servers", exact: true }).waitFor();
      await shot(page, "your-servers");
      await page.getByRole("button", { name: "Account" }).click();
      await page.getByRole("menuitem", { name: "Settings" }).waitFor();
      assert.equal(
        await page.getByRole("menuitem", { name: "Your Servers" }).count(),
        0,
        "no Your Servers entry without a chosen server",
      );
      await shot(page, "account-menu");
      await page.keyboard.press("Escape");
      await page.getByRole("button", { name: /Harbor City Roleplay/ }).click();
      await page.getByRole("region", { name: "Your Shift" }).waitFor();
    } finally {
      await app.close();
    }
  });

  it("shows the empty state and has no switcher menu with nine servers", async () => {
    const app = await h.newApp();
    try {
      const page = await openSignedIn(h, app, { servers: [] });
      await page.getByText("No servers yet").waitFor();
      await shot(page, "your-servers-empty");
      await app.close();

      const nine = Array.from({ length: 9 }, (_, index) => ({
        id: `90000000000000010${index}`,
        name: `Server ${index + 1}`,
        icon: null,
        tier: "staff",
        network: null,
      }));
      const second = await h.newApp();
      try {
        const panel = await openSignedIn(h, second, { servers: nine, guildId: nine[0].id });
        await panel.getByRole("region", { name: "Your Shift" }).waitFor();
        await splashGone(panel);
        const pill = panel.getByRole("button", { name: "Server 1: All Servers" });
        assert.equal(await pill.getAttribute("title"), "All Servers");
        await pill.click();
        await panel.getByRole("heading", { name: "Your Servers" }).waitFor();
      } finally {
        await second.close();
      }
    } finally {
      await app.close().catch(() => undefined);
    }
  });

  it("drags by the empty title bar, not by its buttons, and maximises on a double click", async () => {
    const app = await h.newApp();
    try {
      const page = await openSignedIn(h, app);
      await page.getByRole("heading", { name: "Your Servers" }).waitFor();
      await splashGone(page);
      const bar = page.locator("header").first();
      const box = await bar.boundingBox();
      await page.mouse.click(box.x + 300, box.y + 24);
      await eventually(() => app.native.callsOf("plugin:window|start_dragging").length === 1, { message: "a drag" });
      await page.getByRole("button", { name: "Minimize" }).click();
      assert.equal(app.native.callsOf("plugin:window|start_dragging").length, 1, "a button does not drag");
      await page.mouse.dblclick(box.x + 300, box.y + 24);
      await eventually(() => app.native.callsOf("plugin:window|toggle_maximize").length === 1, { message: "maximise" });
    } finally {
      await app.close();
    }
  });
});
