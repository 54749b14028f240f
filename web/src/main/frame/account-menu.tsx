// The round avatar on the right of the title bar and its menu.

import { LayoutGrid, LogOut, Settings } from "lucide-react";
import { cachedAvatarUrl } from "../../shared/format/discord-images";
import { Avatar } from "../../shared/ui/avatar";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { useAccount } from "../account/account-provider";
import { useDashboardNav } from "./dashboard-nav";
import { MenuContent, MenuItem, MenuLabel, MenuRoot, MenuRule, MenuTrigger } from "./menu";

export function AccountMenu({ offerSettings = true }: { offerSettings?: boolean }) {
  const { user, server, selectServer, signOut } = useAccount();
  const { openSettings, closeSettings } = useDashboardNav();
  if (!user) return null;
  const name = user.displayName || user.username;
  return (
    <MenuRoot modal={false}>
      <MenuTrigger asChild>
        <button
          type="button"
          aria-label="Account"
          className="grid size-9 place-items-center rounded-full outline-none transition-transform duration-[var(--jx-fast)] hover:scale-[1.06] focus-visible:ring-2 focus-visible:ring-focus active:scale-[0.92]"
        >
          <Avatar url={cachedAvatarUrl(user)} name={name} size={30} />
        </button>
      </MenuTrigger>
      <MenuContent align="end" className="w-[240px]">
        <MenuLabel className="flex items-center gap-3 px-2 pt-1.5 pb-2">
          <Avatar url={cachedAvatarUrl(user)} name={name} size={36} />
          <span className="min-w-0">
            <TruncatedText text={name} className="text-md font-medium text-ink" />
            <TruncatedText text={`@${user.username}`} className="text-xs text-ink-3" />
          </span>
        </MenuLabel>
        <MenuRule />
        {offerSettings && (
          <MenuItem onSelect={() => openSettings("general")}>
            <Settings size={15} aria-hidden /> Settings
          </MenuItem>
        )}
        {server && (
          <MenuItem
            onSelect={() => {
              closeSettings();
              selectServer(null);
            }}
          >
            <LayoutGrid size={15} aria-hidden /> Your Servers
          </MenuItem>
        )}
        <MenuItem danger onSelect={signOut}>
          <LogOut size={15} aria-hidden /> Sign Out
        </MenuItem>
      </MenuContent>
    </MenuRoot>
  );
}
