// Every native command the pages call. Replies are typed loosely where the screens that
// read them are not built on them yet.

import { invoke, openChannel } from "../bridge/native-bridge";
import { callCommand } from "./call-command";

/** One message of the update installer's progress channel. */
export type UpdateProgress =
  { event: "started"; total: number | null } | { event: "progress"; downloaded: number } | { event: "installing" };

export interface DiagnosticEntry {
  at: number;
  level: string;
  target: string;
  message: string;
}

export const commands = {
  snapshot: () => callCommand<unknown>("snapshot"),
  updateSettings: (settings: unknown) => callCommand<unknown>("update_settings", { settings }),
  saveCaptureKeybind: (id: string | null, combo: string) => callCommand<unknown>("save_capture_keybind", { id, combo }),
  deleteCaptureKeybind: (id: string) => callCommand<unknown>("delete_capture_keybind", { id }),
  labelCaptureKeybind: (id: string, name: string, platform: string) =>
    callCommand<unknown>("label_capture_keybind", { id, name, platform }),
  promoteCaptureKeybind: (id: string) => callCommand<unknown>("promote_capture_keybind", { id }),
  saveGlobalKeybind: (action: string, combo: string) => callCommand<unknown>("save_global_keybind", { action, combo }),
  pauseShortcuts: (paused: boolean) => callCommand<null>("pause_shortcuts", { paused }),
  runCapture: () => callCommand<null>("run_capture"),
  selectAlternate: (username: string) => callCommand<unknown>("select_alternate", { username }),
  overlayState: () => callCommand<unknown>("overlay_state"),
  resizeOverlay: (height: number, left: boolean, right: boolean) =>
    callCommand<null>("resize_overlay", { height, left, right }),
  setRoster: (players: string[]) => callCommand<null>("set_roster", { players }),
  notify: (title: string, body?: string | null, source?: string | null) =>
    callCommand<null>("notify", { title, body: body ?? null, source: source ?? null }),
  checkUpdate: () => callCommand<string | null>("check_update"),
  installUpdate: async (onProgress: (message: UpdateProgress) => void) => {
    const channel = await openChannel<UpdateProgress>(onProgress);
    try {
      return await callCommand<null>("install_update", { progress: channel.arg });
    } finally {
      channel.close();
    }
  },
  dismissOverlay: () => callCommand<null>("dismiss_overlay"),
  holdOverlay: () => callCommand<null>("hold_overlay"),
  showMain: () => callCommand<null>("show_main"),
  resizePanel: (height: number) => callCommand<null>("resize_panel", { height }),
  hidePanel: () => callCommand<null>("hide_panel"),
  quitApp: () => callCommand<null>("quit_app"),
  history: () => callCommand<unknown[]>("history"),
  forgetHistoryEntry: (id: string) => callCommand<unknown[]>("forget_history_entry", { id }),
  clearHistory: () => callCommand<unknown[]>("clear_history"),
  refreshPresence: () => callCommand<null>("refresh_presence"),
  // Called without the logging wrapper: their callers handle or ignore failures.
  readDiagnosticLog: () => invoke<DiagnosticEntry[]>("diagnostic_log"),
  openLogFolder: () => invoke<null>("open_log_folder"),
  setPresence: (update: unknown) => invoke<null>("set_presence", { update }),
  clearPresence: () => invoke<null>("clear_presence"),
  sessionToken: () => invoke<string | null>("session_token"),
  storeSessionToken: (token: string | null) => invoke<null>("store_session_token", { token }),
  concealed: () => invoke<boolean>("concealed"),
};
