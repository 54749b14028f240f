// The desktop program's records as the snapshot and the settings commands carry them.

export type OverlayPosition =
  "center" | "topCenter" | "bottomCenter" | "topLeft" | "topRight" | "bottomLeft" | "bottomRight";
export type AutoShift = "off" | "ask" | "automatic";
export type AlertKind = "punishment" | "join";
export type Platform = "any" | "windows" | "macos";
export type GlobalAction = "closeOverlay" | "copyUsername" | "copyRawText";

export interface CustomAlert {
  id: string;
  kind: AlertKind;
  value: string;
  enabled: boolean;
  guildId: string;
  server: string;
}

export interface BehaviourSettings {
  captureEnabled: boolean;
  verifyWithRoblox: boolean;
  copyOnDetect: boolean;
  dismissAfterMs: number;
  closeToTray: boolean;
  overlayPosition: OverlayPosition;
  keepHistory: boolean;
  autoShift: AutoShift;
  alertSounds: boolean;
  desktopNotifications: boolean;
  richPresence: boolean;
  hideServer: boolean;
  dingPunishments: boolean;
  dingShifts: boolean;
  dingVolume: number;
  onlyOverRoblox: boolean;
  debugLog: boolean;
  alerts: CustomAlert[];
}

export interface Settings {
  capture: { width: number; height: number; displayId: number | null };
  behaviour: BehaviourSettings;
}

export interface CaptureKeybind {
  id: string;
  combo: string;
  isPrimary: boolean;
  name: string;
  platform: Platform;
}

export interface GlobalKeybind {
  action: GlobalAction;
  combo: string;
}

export interface Keybinds {
  capture: CaptureKeybind[];
  global: GlobalKeybind[];
}

export interface KeybindsReply {
  keybinds: Keybinds;
  conflict: boolean;
}

export interface DisplayInfo {
  id: number;
  bounds: { x: number; y: number; width: number; height: number };
  scaleFactor: number;
  isPrimary: boolean;
}

export type PresenceState = "off" | "connecting" | "showing" | "unavailable";

export interface Snapshot {
  settings: Settings;
  keybinds: Keybinds;
  displays: DisplayInfo[];
  recognizerReady: boolean;
  screenAccess: boolean;
  robloxRunning: boolean;
  presence: { status: PresenceState; detail: string | null };
  version: string;
  /** The platform, besides "any", whose capture bindings the native side registers. */
  keybindPlatform: Platform;
}

export interface HistoryEntry {
  id: string;
  username: string;
  displayName: string | null;
  userId: number | null;
  avatarUrl: string | null;
  hasVerifiedBadge: boolean;
  isBanned: boolean;
  created: string | null;
  verified: boolean;
  score: number;
  captures: number;
  firstSeen: number;
  lastSeen: number;
}

export interface PresenceUpdate {
  name: string | null;
  details: string;
  smallImage: string | null;
  joinCode: string | null;
}

/** What the settings read as until the first snapshot arrives: off, volume 60, auto shift off. */
export const SETTINGS_BEFORE_SNAPSHOT: Settings = {
  capture: { width: 300, height: 100, displayId: null },
  behaviour: {
    captureEnabled: false,
    verifyWithRoblox: false,
    copyOnDetect: false,
    dismissAfterMs: 0,
    closeToTray: false,
    overlayPosition: "topCenter",
    keepHistory: false,
    autoShift: "off",
    alertSounds: false,
    desktopNotifications: false,
    richPresence: false,
    hideServer: false,
    dingPunishments: false,
    dingShifts: false,
    dingVolume: 60,
    onlyOverRoblox: false,
    debugLog: false,
    alerts: [],
  },
};
