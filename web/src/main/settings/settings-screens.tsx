// The settings screens: navigation on the left, the open page on the right.

import {
  AppWindow,
  Bell,
  ChevronLeft,
  Clock3,
  History,
  Inbox,
  Keyboard,
  ScanText,
  ScrollText,
  Settings2,
} from "lucide-react";
import type { ReactNode } from "react";
import { cn } from "../../shared/ui/cn";
import { useAccount } from "../account/account-provider";
import { HistoryPage } from "../activity/history-page";
import { LogsPage } from "../activity/logs-page";
import { NotificationsPage } from "../activity/notifications-page";
import { AccountMenu } from "../frame/account-menu";
import { useDashboardNav, type SettingsPageId } from "../frame/dashboard-nav";
import { TitleBar } from "../frame/title-bar";
import { AlertsPage } from "./alerts-page";
import { CapturePage } from "./capture-page";
import { GeneralPage } from "./general-page";
import { KeybindsPage } from "./keybinds-page";
import { OverlayPage } from "./overlay-page";

const GROUPS: { title: string; pages: { id: SettingsPageId; label: string; icon: ReactNode }[] }[] = [
  {
    title: "Settings",
    pages: [
      { id: "general", label: "General", icon: <Settings2 /> },
      { id: "overlay", label: "Overlay", icon: <AppWindow /> },
      { id: "capture", label: "Capture", icon: <ScanText /> },
      { id: "keybinds", label: "Keybinds", icon: <Keyboard /> },
      { id: "notifications", label: "Alerts", icon: <Bell /> },
    ],
  },
  {
    title: "Activity",
    pages: [
      { id: "inbox", label: "Notifications", icon: <Inbox /> },
      { id: "history", label: "History", icon: <History /> },
      { id: "logs", label: "Logs", icon: <ScrollText /> },
    ],
  },
];

const PAGES: Record<SettingsPageId, () => ReactNode> = {
  general: () => <GeneralPage />,
  overlay: () => <OverlayPage />,
  capture: () => <CapturePage />,
  keybinds: () => <KeybindsPage />,
  notifications: () => <AlertsPage />,
  inbox: () => <NotificationsPage />,
  history: () => <HistoryPage />,
  logs: () => <LogsPage />,
};

export function SettingsScreens({ page }: { page: SettingsPageId }) {
  const { server } = useAccount();
  const { openSettings, closeSettings } = useDashboardNav();
  return (
    <div className="flex h-full flex-col bg-background">
      <TitleBar>
        <div className="ml-auto pr-2" data-no-drag>
          <AccountMenu offerSettings={false} />
        </div>
      </TitleBar>
      <div className="flex min-h-0 flex-1">
        <nav
          aria-label="Settings"
          className="flex w-[232px] shrink-0 flex-col gap-5 overflow-y-auto border-r border-hairline px-3 pt-3 pb-6"
        >
          <button
            type="button"
            onClick={closeSettings}
            className="flex h-9 items-center gap-1.5 rounded-control pr-3 pl-2 text-sm font-medium text-ink-2 outline-none hover:bg-surface-hover hover:text-ink focus-visible:ring-2 focus-visible:ring-focus"
          >
            <ChevronLeft size={16} aria-hidden />
            {server ? "Mod Panel" : "Your Servers"}
          </button>
          {GROUPS.map((group) => (
            <div key={group.title}>
              <p className="mb-1.5 px-3 text-[11px] font-medium tracking-[0.08em] text-ink-4 uppercase">
                {group.title}
              </p>
              <ul className="grid gap-0.5">
                {group.pages.map((item) => (
                  <li key={item.id}>
                    <button
                      type="button"
                      aria-current={item.id === page ? "page" : undefined}
                      onClick={() => openSettings(item.id)}
                      className={cn(
                        "flex h-9 w-full items-center gap-2.5 rounded-[10px] px-3 text-sm text-ink-2 outline-none transition-colors duration-[var(--jx-fast)] hover:bg-surface-hover hover:text-ink focus-visible:ring-2 focus-visible:ring-focus [&_svg]:size-[15px] [&_svg]:text-ink-3",
                        item.id === page && "bg-surface-active text-ink [&_svg]:text-ink",
                      )}
                    >
                      {item.icon}
                      {item.label}
                    </button>
                  </li>
                ))}
              </ul>
            </div>
          ))}
          <p className="mt-auto flex items-center gap-1.5 px-3 text-[11px] text-ink-4">
            <Clock3 size={11} aria-hidden /> Changes save as you make them.
          </p>
        </nav>
        <main className="min-w-0 flex-1 overflow-y-auto">
          <div key={page} className="jx-step-in w-full max-w-[720px] px-10 pt-8 pb-20">
            {PAGES[page]()}
          </div>
        </main>
      </div>
    </div>
  );
}
