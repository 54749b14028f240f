// Where the dashboard frame goes: the boot gate, the screen choice, Your Servers, the Mod
// Panel and the settings screens render inside this component. Until they exist it shows
// the signed-in account and its servers.

import { LogOut } from "lucide-react";
import { useAccount } from "../account/account-provider";
import { serverLabel } from "../account/servers";
import { TitleBar } from "../frame/title-bar";
import { Avatar } from "../../shared/ui/avatar";
import { Button } from "../../shared/ui/button";
import { cachedAvatarUrl, cachedServerIconUrl } from "../../shared/format/discord-images";
import { cn } from "../../shared/ui/cn";

export function Dashboard() {
  const { user, servers, server, error, signOut, selectServer } = useAccount();
  return (
    <div className="flex h-full flex-col bg-background">
      <TitleBar>
        <div className="ml-auto flex items-center gap-2 pr-2" data-no-drag>
          {user && <Avatar url={cachedAvatarUrl(user)} name={user.displayName || user.username} size={26} />}
          <span className="text-sm text-ink-2">{user?.displayName ?? user?.username}</span>
          <Button size="icon-sm" variant="ghost" aria-label="Sign Out" title="Sign Out" onClick={signOut}>
            <LogOut size={15} aria-hidden />
          </Button>
        </div>
      </TitleBar>
      <main className="flex-1 overflow-auto px-10 py-6">
        <h1 className="text-3xl">Your Servers</h1>
        {error && <p className="mt-2 text-sm text-warn">{error}</p>}
        <ul className="mt-6 grid max-w-[560px] gap-2" aria-label="Servers">
          {(servers ?? []).map((candidate) => (
            <li key={candidate.id}>
              <button
                type="button"
                onClick={() => selectServer(candidate.id)}
                className={cn(
                  "flex w-full items-center gap-3 rounded-inner border border-border bg-surface px-3 py-2.5 text-left hover:bg-surface-hover",
                  server?.id === candidate.id && "border-border-strong bg-surface-active",
                )}
              >
                <Avatar url={cachedServerIconUrl(candidate)} name={serverLabel(candidate)} size={32} shape="rounded" />
                <span className="text-md text-ink">{serverLabel(candidate)}</span>
              </button>
            </li>
          ))}
        </ul>
      </main>
    </div>
  );
}
