import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { eventually, startHarness } from "./harness.mjs";
import { GUILD, gameData, openSignedIn, shot, splashGone } from "./dashboard-flows.mjs";

let h;
before(async () => {
  h = await startHarness();
});
after(async () => {
  await h?.stop();
});

const toast = (page, title) => page.locator("section[aria-label='Notifications']").getByText(title, { exact: true });

async function openSettings(app, { guildId = null, page: pageName = "General" } = {}) {
  const page = await openSignedIn(h, app, { guildId, guilds: guildId ? { [guildId]: gameData() } : undefined });
  await (
    guildId ? page.getByRole("region", { name: "Your Shift" }) : page.getByRole("heading", { name: "Your Servers" })
  ).waitFor();
  await splashGone(page);
  await page.getByRole("button", { name: "Account" }).click();
  await page.getByRole("menuitem", { name: "Settings" }).click();
  await page.getByRole("heading", { name: "General" }).waitFor();
  if (pageName !== "General") await openPage(page, pageName);
  return page;
}

async function openPage(page, label) {
  await page.getByRole("navigation", { name: "Settings" }).getByRole("button", { name: label, exact: true }).click();
}

describe("settings", () => {
  it("puts a setting back when its save fails", async () => {
    const app = await h.newApp();
    try {
      const page = await openSettings(app);
      await page.getByText("Discord connection").waitFor();
      app.desktop.failSettings = "Something went wrong. Try again. (E_RUNTIME)";
      await page.getByRole("switch", { name: "Show my activity on Discord" }).click();
      await toast(page, "That setting wasn't saved").waitFor();
      await page
        .locator("section[aria-label='Notifications']")
        .getByText("Something went wrong. Try again. (E_RUNTIME)")
        .waitFor();
      await page.getByText("Discord connection").waitFor();
      await page.getByText("Hide my server").waitFor();
      assert.equal(
        await page.getByRole("switch", { name: "Show my activity on Discord" }).getAttribute("aria-checked"),
        "true",
      );
      assert.equal(app.native.callsOf("update_settings").at(-1).args.settings.behaviour.richPresence, false);
    } finally {
      await app.close();
    }
  });

  it("saves a setting and shows what the program stored", async () => {
    const app = await h.newApp();
    try {
      const page = await openSettings(app, { page: "Overlay" });
      await page.getByRole("radio", { name: "Bottom Right" }).click();
      await eventually(() => app.desktop.settings.behaviour.overlayPosition === "bottomRight", {
        message: "the position to be saved",
      });
      await page.getByText("Your 2560 × 1440 screen").waitFor();
      await page.getByRole("button", { name: "Hide result after" }).click();
      await page.getByRole("option", { name: "Never" }).click();
      await eventually(() => app.desktop.settings.behaviour.dismissAfterMs === 0, { message: "never to be saved" });
      await shot(page, "settings-overlay");
    } finally {
      await app.close();
    }
  });

  it("records shortcuts and shows a taken one as a conflict", async () => {
    const app = await h.newApp();
    try {
      const page = await openSettings(app, { page: "Keybinds" });
      const primary = page.getByRole("button", { name: "Change keybind for Primary shortcut" });
      await primary.click();
      await page.keyboard.press("KeyX");
      await page.keyboard.down("Shift");
      await page.getByText("?", { exact: true }).waitFor();
      await page.keyboard.up("Shift");
      await page.keyboard.press("Control+Shift+KeyK");
      await eventually(() => app.native.callsOf("save_capture_keybind").length === 1, { message: "the save" });
      assert.deepEqual(app.native.callsOf("save_capture_keybind")[0].args, {
        id: "capture-default",
        combo: "CommandOrControl+Shift+K",
      });
      // The row shows what the program stored, once its answer is in.
      await eventually(async () => (await primary.locator("kbd").allTextContents()).join("+") === "Ctrl+Shift+K", {
        message: "the stored binding",
      });

      await page.getByRole("button", { name: "Change keybind for Close Overlay" }).click();
      await page.keyboard.press("F9");
      await eventually(() => app.native.callsOf("save_global_keybind").length === 1, { message: "the global save" });
      assert.deepEqual(app.native.callsOf("save_global_keybind")[0].args, { action: "closeOverlay", combo: "F9" });

      await primary.click();
      await page.keyboard.press("Control+Shift+KeyR");
      await page.getByText("That combination is already taken. Press a different one.").waitFor();
      assert.deepEqual(await primary.locator("kbd").allTextContents(), ["Ctrl", "Shift", "K"]);

      await page.getByRole("button", { name: "Add" }).click();
      await page.getByText("Press a combination to save it.").waitFor();
      await page.keyboard.press("Control+Alt+KeyM");
      await page.getByRole("button", { name: "Delete Shortcut 2" }).waitFor();
      await page.getByRole("button", { name: "Make Shortcut 2 primary" }).waitFor();
      await shot(page, "settings-keybinds");
    } finally {
      await app.close();
    }
  });

  it("shows a binding as active where the native side registers its platform", async () => {
    const app = await h.newApp();
    try {
      app.desktop.keybinds.capture.push(
        { id: "kb_1", combo: "Alt+W", isPrimary: false, name: "Desk", platform: "windows" },
        { id: "kb_2", combo: "Alt+M", isPrimary: false, name: "Laptop", platform: "macos" },
      );
      const page = await openSettings(app, { page: "Keybinds" });
      await page.getByRole("button", { name: "Where Laptop works" }).waitFor();
      await page.getByText("Only on macOS, so it's off on this computer.").waitFor();
      await page.getByRole("button", { name: "Where Desk works" }).waitFor();
      assert.equal(await page.getByText("Only on Windows, so it's off on this computer.").count(), 0);
    } finally {
      await app.close();
    }
  });

  it("adds custom alerts, refuses duplicates and stops at 25", async () => {
    const app = await h.newApp();
    try {
      const page = await openSettings(app, { guildId: GUILD, page: "Alerts" });
      await page.getByText("New alerts are for Liberty County RP.").waitFor();
      await page.getByRole("button", { name: "Alert me when" }).click();
      await page.getByRole("option", { name: "A player joins" }).click();
      const name = page.getByRole("textbox", { name: "Roblox username" });
      await name.fill("Some_Player");
      await name.press("Enter");
      await page.getByText("Some_Player joins Liberty County RP").waitFor();
      await name.fill("some_player");
      await page.getByText("You already have that alert.").waitFor();
      assert.equal(await page.getByRole("button", { name: "Add", exact: true }).isDisabled(), true);
      await name.fill("a-b");
      await page.getByText("Roblox usernames are 3 to 20 letters, numbers or underscores.").waitFor();
      await page.getByRole("button", { name: "Alert me when" }).click();
      await page.getByRole("option", { name: "A punishment" }).click();
      await page.getByRole("button", { name: "Punishment type" }).click();
      await page.getByRole("option", { name: "Ban" }).click();
      await page.getByRole("button", { name: "Add", exact: true }).click();
      await page.getByText("A Ban is logged in Liberty County RP").waitFor();
      await eventually(() => app.desktop.settings.behaviour.alerts.length === 2, { message: "two stored alerts" });
      await shot(page, "settings-alerts");

      const many = Array.from({ length: 25 }, (_, index) => ({
        id: `al_${index}`,
        kind: "join",
        value: `Player${index}`,
        enabled: true,
        guildId: GUILD,
        server: "Liberty County RP",
      }));
      app.desktop.settings.behaviour.alerts = many;
      await page
        .getByText("You have 25 custom alerts, the most Tavrin keeps. Delete one to add another.")
        .waitFor({ timeout: 8_000 });
      assert.equal(await page.getByRole("button", { name: "Add", exact: true }).isDisabled(), true);
    } finally {
      await app.close();
    }
  });

  for (const label of ["General", "Capture"]) {
    it(`shows the ${label} page`, async () => {
      const app = await h.newApp();
      try {
        const page = await openSettings(app, { guildId: GUILD, page: label });
        await page.getByRole("heading", { name: label, exact: true }).waitFor();
        await shot(page, `settings-${label.toLowerCase()}`);
      } finally {
        await app.close();
      }
    });
  }
});
