// Which settings page is open (none while a working screen shows), and the player that
// the overlay handed over until a Mod Panel takes it.

import { createContext, useContext, useMemo, useState, type ReactNode } from "react";

export type SettingsPageId =
  "general" | "overlay" | "capture" | "keybinds" | "notifications" | "inbox" | "history" | "logs";

export interface PendingPlayer {
  username: string;
  id: string | number | null;
}

interface NavValue {
  page: SettingsPageId | null;
  openSettings(page?: SettingsPageId): void;
  closeSettings(): void;
  pendingPlayer: PendingPlayer | null;
  setPendingPlayer(player: PendingPlayer | null): void;
}

const NavContext = createContext<NavValue | null>(null);

export function DashboardNavProvider({ children }: { children: ReactNode }) {
  const [page, setPage] = useState<SettingsPageId | null>(null);
  const [pendingPlayer, setPendingPlayer] = useState<PendingPlayer | null>(null);
  const value = useMemo<NavValue>(
    () => ({
      page,
      openSettings: (next = "general") => setPage(next),
      closeSettings: () => setPage(null),
      pendingPlayer,
      setPendingPlayer,
    }),
    [page, pendingPlayer],
  );
  return <NavContext.Provider value={value}>{children}</NavContext.Provider>;
}

export function useDashboardNav(): NavValue {
  const value = useContext(NavContext);
  if (!value) throw new Error("useDashboardNav must be used inside DashboardNavProvider");
  return value;
}
