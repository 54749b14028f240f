// The pill on the left of the Mod Panel's title bar that switches servers.

import { Check, ChevronDown, LayoutGrid } from "lucide-react";
import type { ServerRecord } from "../../shared/api/records";
import { cachedServerIconUrl } from "../../shared/format/discord-images";
import { Avatar } from "../../shared/ui/avatar";
import { cn } from "../../shared/ui/cn";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { useAccount } from "../account/account-provider";
import { groupServers, serverLabel } from "../account/servers";
import { MenuContent, MenuItem, MenuRoot, MenuRule, MenuTrigger } from "./menu";

export const SWITCHER_MENU_LIMIT = 8;

const pill =
  "flex h-9 max-w-[280px] items-center gap-2 rounded-control border border-border bg-control pr-3 pl-1.5 text-sm text-ink outline-none transition-colors duration-[var(--jx-fast)] hover:bg-control-hover focus-visible:ring-2 focus-visible:ring-focus";

function PillFace({ server }: { server: ServerRecord }) {
  return (
    <>
      <Avatar url={cachedServerIconUrl(server, 64)} name={serverLabel(server)} size={26} />
      <TruncatedText text={serverLabel(server)} className="font-medium" />
    </>
  );
}

function ServerItem({
  server,
  chosen,
  indented,
  onChoose,
}: {
  server: ServerRecord;
  chosen: boolean;
  indented?: boolean;
  onChoose: () => void;
}) {
  return (
    <MenuItem onSelect={onChoose} className={cn("h-9", indented && "pl-7")}>
      <Avatar
        url={cachedServerIconUrl(server, 64)}
        name={serverLabel(server)}
        size={indented ? 20 : 22}
        shape="rounded"
      />
      <TruncatedText text={serverLabel(server)} className="flex-1" />
      {chosen && <Check size={14} aria-label="Chosen" className="!text-ink" />}
    </MenuItem>
  );
}

export function ServerSwitcher() {
  const { server, servers, selectServer } = useAccount();
  if (!server) return null;
  const list = servers ?? [server];
  if (list.length > SWITCHER_MENU_LIMIT) {
    return (
      <button
        type="button"
        className={pill}
        title="All Servers"
        aria-label={`${serverLabel(server)}: All Servers`}
        onClick={() => selectServer(null)}
      >
        <PillFace server={server} />
        <LayoutGrid size={14} aria-hidden className="text-ink-3" />
      </button>
    );
  }
  return (
    <MenuRoot modal={false}>
      <MenuTrigger asChild>
        <button type="button" className={pill} aria-label={`Server: ${serverLabel(server)}`}>
          <PillFace server={server} />
          <ChevronDown size={14} aria-hidden className="text-ink-3" />
        </button>
      </MenuTrigger>
      <MenuContent align="start" className="w-[280px]">
        {groupServers(list).map((group) => (
          <div key={group.head.id}>
            <ServerItem
              server={group.head}
              chosen={group.head.id === server.id}
              onChoose={() => selectServer(group.head.id)}
            />
            {group.departments.map((department) => (
              <ServerItem
                key={department.id}
                server={department}
                indented
                chosen={department.id === server.id}
                onChoose={() => selectServer(department.id)}
              />
            ))}
          </div>
        ))}
        <MenuRule />
        <MenuItem onSelect={() => selectServer(null)}>
          <LayoutGrid size={15} aria-hidden /> All Servers
        </MenuItem>
      </MenuContent>
    </MenuRoot>
  );
}
