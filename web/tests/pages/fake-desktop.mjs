// The desktop program's own state as the page tests see it: the snapshot with settings and
// key bindings, the settings and key-binding commands (with the conflict rule), the capture
// history with its event, and the diagnostic log. Installed on a FakeNative.

import { CommandError } from "./fake-native.mjs";

const clone = (value) => JSON.parse(JSON.stringify(value));

export function defaultSettings() {
  return {
    capture: { width: 300, height: 100, displayId: null },
    behaviour: {
      captureEnabled: true,
      verifyWithRoblox: true,
      copyOnDetect: false,
      dismissAfterMs: 6000,
      closeToTray: true,
      overlayPosition: "topCenter",
      keepHistory: true,
      autoShift: "off",
      alertSounds: true,
      desktopNotifications: true,
      richPresence: true,
      hideServer: false,
      dingPunishments: true,
      dingShifts: true,
      dingVolume: 60,
      onlyOverRoblox: true,
      debugLog: false,
      alerts: [],
    },
  };
}

export function defaultKeybinds() {
  return {
    capture: [{ id: "capture-default", combo: "CommandOrControl+Shift+X", isPrimary: true, name: "", platform: "any" }],
    global: [
      { action: "closeOverlay", combo: "Escape" },
      { action: "copyUsername", combo: "CommandOrControl+Shift+C" },
      { action: "copyRawText", combo: "CommandOrControl+Shift+R" },
    ],
  };
}

export function historyEntry(username, fields = {}) {
  return {
    id: username.toLowerCase(),
    username,
    displayName: null,
    userId: null,
    avatarUrl: null,
    hasVerifiedBadge: false,
    isBanned: false,
    created: null,
    verified: false,
    score: 0.9,
    captures: 1,
    firstSeen: 1_765_000_000,
    lastSeen: 1_765_000_000,
    ...fields,
  };
}

/** The native side's normalisation, as far as the page tests rely on it. */
function sanitize(settings) {
  const next = clone(settings);
  const b = next.behaviour;
  b.dingVolume = Math.min(100, b.dingVolume);
  b.alerts = b.alerts.slice(0, 25);
  next.capture = { width: 300, height: 100, displayId: null };
  if (b.dismissAfterMs !== 0) b.dismissAfterMs = Math.min(30000, Math.max(1500, b.dismissAfterMs));
  return next;
}

const sameCombo = (a, b) => a.toLowerCase() === b.toLowerCase();

export class FakeDesktop {
  constructor(native) {
    this.native = native;
    this.settings = defaultSettings();
    this.keybinds = defaultKeybinds();
    this.displays = [{ id: 1, bounds: { x: 0, y: 0, width: 2560, height: 1440 }, scaleFactor: 1, isPrimary: true }];
    this.recognizerReady = true;
    this.robloxRunning = false;
    this.presence = { status: "showing", detail: null };
    this.version = "1.0.2";
    // As the native program: capture bindings marked windows are registered on this system.
    this.keybindPlatform = "windows";
    this.history = [];
    this.log = [];
    this.failSettings = null;
    this.refusedCombos = new Set();
    this.update = null;
    this.install();
  }

  snapshot() {
    return {
      settings: clone(this.settings),
      keybinds: clone(this.keybinds),
      displays: clone(this.displays),
      recognizerReady: this.recognizerReady,
      screenAccess: true,
      robloxRunning: this.robloxRunning,
      presence: clone(this.presence),
      version: this.version,
      keybindPlatform: this.keybindPlatform,
    };
  }

  /** Replaces the history and tells the main window, as a capture or a command would. */
  async setHistory(entries) {
    this.history = clone(entries);
    await this.native.deliver("main", "lumiro://history", clone(this.history));
  }

  keybindReply(previous, next, combo) {
    if (combo && this.refusedCombos.has(combo)) return { keybinds: clone(previous), conflict: true };
    this.keybinds = next;
    return { keybinds: clone(next), conflict: false };
  }

  inUse(combo, editedId) {
    const edited = this.keybinds.capture.find((binding) => binding.id === editedId);
    const platform = edited?.platform ?? "any";
    const capture = this.keybinds.capture.filter(
      (binding) =>
        binding.id !== editedId &&
        binding.combo &&
        (binding.platform === platform || binding.platform === "any" || platform === "any"),
    );
    return [...capture, ...this.keybinds.global.filter((binding) => binding.combo)].some((binding) =>
      sameCombo(binding.combo, combo),
    );
  }

  install() {
    const native = this.native;
    native.reply("snapshot", () => this.snapshot());
    native.reply("check_update", () => this.update?.version ?? null);
    native.reply("install_update", async (args, label) => {
      const update = this.update;
      if (!update) return null;
      const channel = args.progress?.channel;
      const send = (message) => channel && native.deliver(label, channel, message);
      if (update.total !== undefined) await send({ event: "started", total: update.total });
      for (const downloaded of update.progress ?? []) await send({ event: "progress", downloaded });
      if (update.fail) throw new CommandError(update.fail);
      if (update.holdDownload) return new Promise(() => undefined);
      await send({ event: "installing" });
      return new Promise(() => undefined);
    });
    native.reply("update_settings", (args) => {
      if (this.failSettings) throw new CommandError(this.failSettings);
      this.settings = sanitize(args.settings);
      return clone(this.settings);
    });
    native.reply("save_capture_keybind", (args) => {
      if (this.inUse(args.combo, args.id)) return { keybinds: clone(this.keybinds), conflict: true };
      const next = clone(this.keybinds);
      const binding = args.id ? next.capture.find((item) => item.id === args.id) : null;
      if (binding) binding.combo = args.combo;
      else {
        let n = 1;
        while (next.capture.some((item) => item.id === `kb_${n}`)) n += 1;
        next.capture.push({
          id: `kb_${n}`,
          combo: args.combo,
          isPrimary: next.capture.length === 0,
          name: "",
          platform: "any",
        });
      }
      return this.keybindReply(this.keybinds, next, args.combo);
    });
    native.reply("save_global_keybind", (args) => {
      if (this.inUse(args.combo, null)) return { keybinds: clone(this.keybinds), conflict: true };
      const next = clone(this.keybinds);
      const binding = next.global.find((item) => item.action === args.action);
      if (binding) binding.combo = args.combo;
      else next.global.push({ action: args.action, combo: args.combo });
      return this.keybindReply(this.keybinds, next, args.combo);
    });
    native.reply("label_capture_keybind", (args) => {
      const next = clone(this.keybinds);
      const binding = next.capture.find((item) => item.id === args.id);
      if (binding) {
        binding.name = args.name.trim().slice(0, 40);
        binding.platform = args.platform;
      }
      return this.keybindReply(this.keybinds, next, null);
    });
    native.reply("delete_capture_keybind", (args) => {
      const next = clone(this.keybinds);
      next.capture = next.capture.filter((item) => item.id !== args.id);
      if (next.capture.length && !next.capture.some((item) => item.isPrimary)) next.capture[0].isPrimary = true;
      return this.keybindReply(this.keybinds, next, null);
    });
    native.reply("promote_capture_keybind", (args) => {
      const next = clone(this.keybinds);
      for (const item of next.capture) item.isPrimary = item.id === args.id;
      return this.keybindReply(this.keybinds, next, null);
    });
    native.reply("history", () => clone(this.history));
    native.reply("forget_history_entry", async (args) => {
      if (this.failHistory) throw new CommandError(this.failHistory);
      this.history = this.history.filter((entry) => entry.id !== args.id);
      await this.native.deliver("main", "lumiro://history", clone(this.history));
      return clone(this.history);
    });
    native.reply("clear_history", async () => {
      if (this.failHistory) throw new CommandError(this.failHistory);
      this.history = [];
      await this.native.deliver("main", "lumiro://history", []);
      return [];
    });
    native.reply("diagnostic_log", () => clone(this.log));
    native.reply("open_log_folder", () => {
      if (!this.settings.behaviour.debugLog) throw new CommandError("Something went wrong. Try again. (E_RUNTIME)");
      return null;
    });
  }
}
