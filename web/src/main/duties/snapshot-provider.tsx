// The working snapshot of the desktop program: polled every 2 s while the main window has
// the focus, and changed in place by the settings screens.

import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from "react";
import { commands } from "../../shared/ipc/commands";
import {
  SETTINGS_BEFORE_SNAPSHOT,
  type BehaviourSettings,
  type Keybinds,
  type KeybindsReply,
  type Settings,
  type Snapshot,
} from "../native/records";
import { useToast } from "../toasts/toast-host";
import { useFocusInterval } from "./window-focus";

export const SNAPSHOT_PERIOD_MS = 2_000;

export const SAVE_FAILED_BODY = "Tavrin could not save that change.";

export type KeybindOperation = "save" | "delete" | "label" | "promote";

const KEYBIND_FAILURE_TITLES: Record<KeybindOperation, string> = {
  save: "That shortcut wasn't saved",
  delete: "That shortcut wasn't removed",
  label: "That shortcut wasn't renamed",
  promote: "That shortcut wasn't changed",
};

interface SnapshotContextValue {
  snapshot: Snapshot | null;
  settings: Settings;
  conflict: boolean;
  reload(): void;
  saveSettings(settings: Settings): Promise<void>;
  patchBehaviour(fields: Partial<BehaviourSettings>): Promise<void>;
  changeKeybinds(operation: KeybindOperation, call: () => Promise<unknown>): Promise<boolean>;
}

const SnapshotContext = createContext<SnapshotContextValue | null>(null);

function isSnapshot(value: unknown): value is Snapshot {
  return typeof value === "object" && value !== null && "settings" in value && "keybinds" in value;
}

function isKeybindsReply(value: unknown): value is KeybindsReply {
  return typeof value === "object" && value !== null && "keybinds" in value && "conflict" in value;
}

export function SnapshotProvider({ children }: { children: ReactNode }) {
  const showToast = useToast();
  const [snapshot, setSnapshot] = useState<Snapshot | null>(null);
  const [conflict, setConflict] = useState(false);
  const current = useRef<Snapshot | null>(null);
  current.current = snapshot;
  const generation = useRef(0);

  const reload = useCallback(() => {
    const mine = ++generation.current;
    commands.snapshot().then(
      (reply) => {
        if (mine === generation.current && isSnapshot(reply)) setSnapshot(reply);
      },
      () => undefined,
    );
  }, []);

  useFocusInterval(reload, SNAPSHOT_PERIOD_MS);

  const saveSettings = useCallback(
    async (settings: Settings) => {
      // A poll already under way must not put the old values back.
      generation.current += 1;
      setSnapshot((previous) => (previous ? { ...previous, settings } : previous));
      try {
        const stored = await commands.updateSettings(settings);
        if (typeof stored === "object" && stored !== null && "behaviour" in stored)
          setSnapshot((previous) => (previous ? { ...previous, settings: stored as Settings } : previous));
      } catch (error) {
        showToast({
          kind: "error",
          title: "That setting wasn't saved",
          body: typeof error === "string" ? error : SAVE_FAILED_BODY,
        });
        reload();
      }
    },
    [reload, showToast],
  );

  const patchBehaviour = useCallback(
    (fields: Partial<BehaviourSettings>) => {
      const base = current.current?.settings ?? SETTINGS_BEFORE_SNAPSHOT;
      const next: Settings = { ...base, behaviour: { ...base.behaviour, ...fields } };
      current.current = current.current ? { ...current.current, settings: next } : current.current;
      return saveSettings(next);
    },
    [saveSettings],
  );

  const changeKeybinds = useCallback(
    async (operation: KeybindOperation, call: () => Promise<unknown>) => {
      try {
        const reply = await call();
        if (!isKeybindsReply(reply)) return false;
        generation.current += 1;
        setSnapshot((previous) => (previous ? { ...previous, keybinds: reply.keybinds as Keybinds } : previous));
        setConflict(reply.conflict);
        return !reply.conflict;
      } catch (error) {
        showToast({
          kind: "error",
          title: KEYBIND_FAILURE_TITLES[operation],
          body: typeof error === "string" ? error : SAVE_FAILED_BODY,
        });
        return false;
      }
    },
    [showToast],
  );

  const value = useMemo<SnapshotContextValue>(
    () => ({
      snapshot,
      settings: snapshot?.settings ?? SETTINGS_BEFORE_SNAPSHOT,
      conflict,
      reload,
      saveSettings,
      patchBehaviour,
      changeKeybinds,
    }),
    [snapshot, conflict, reload, saveSettings, patchBehaviour, changeKeybinds],
  );
  return <SnapshotContext.Provider value={value}>{children}</SnapshotContext.Provider>;
}

export function useSnapshot(): SnapshotContextValue {
  const value = useContext(SnapshotContext);
  if (!value) throw new Error("useSnapshot must be used inside SnapshotProvider");
  return value;
}
