// The screen for choosing a server or department to moderate.

import { ChevronRight, RefreshCw, ServerOff } from "lucide-react";
import { useState } from "react";
import type { ServerRecord } from "../../shared/api/records";
import { cachedServerIconUrl } from "../../shared/format/discord-images";
import { Avatar } from "../../shared/ui/avatar";
import { Button } from "../../shared/ui/button";
import { cn } from "../../shared/ui/cn";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { useAccount } from "../account/account-provider";
import { groupServers, serverLabel, type ServerGroup } from "../account/servers";
import { AccountMenu } from "../frame/account-menu";
import { TitleBar } from "../frame/title-bar";

const count = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

function ServerRow({
  server,
  note,
  department,
  onChoose,
}: {
  server: ServerRecord;
  note?: string;
  department?: boolean;
  onChoose: () => void;
}) {
  const size = department ? 64 : 128;
  return (
    <button
      type="button"
      onClick={onChoose}
      className={cn(
        "group flex w-full items-center gap-3 text-left outline-none transition-colors duration-[var(--jx-fast)] focus-visible:ring-2 focus-visible:ring-focus",
        department
          ? "rounded-[10px] py-2 pr-3 pl-12 hover:bg-surface-hover"
          : "rounded-inner px-3 py-2.5 hover:bg-surface-hover",
      )}
    >
      <Avatar
        url={cachedServerIconUrl(server, size)}
        name={serverLabel(server)}
        size={department ? 28 : 40}
        shape="rounded"
      />
      <span className="min-w-0 flex-1">
        <TruncatedText
          text={serverLabel(server)}
          className={cn("text-ink", department ? "text-sm" : "text-md font-medium")}
        />
        {note && <TruncatedText text={note} className="text-xs text-ink-3" />}
      </span>
      <ChevronRight
        size={16}
        aria-hidden
        className="shrink-0 text-ink-4 transition-transform duration-[var(--jx-fast)] group-hover:translate-x-0.5 group-hover:text-ink-2"
      />
    </button>
  );
}

function SectionHeading({ children }: { children: string }) {
  return <h2 className="mb-2 px-1 text-xs font-medium tracking-[0.08em] text-ink-3 uppercase">{children}</h2>;
}

function Placeholders() {
  return (
    <div className="grid gap-2" aria-label="Loading servers">
      {[0, 1, 2].map((row) => (
        <div key={row} className="flex items-center gap-3 rounded-inner border border-hairline bg-surface px-3 py-2.5">
          <span className="size-10 animate-pulse rounded-[9px] bg-control-hover motion-reduce:animate-none" />
          <span
            className="h-3 w-40 animate-pulse rounded-control bg-control-hover motion-reduce:animate-none"
            style={{ width: `${140 + row * 40}px` }}
          />
        </div>
      ))}
    </div>
  );
}

function Groups({ groups, choose }: { groups: ServerGroup[]; choose: (id: string) => void }) {
  const plain = groups.filter((group) => group.departments.length === 0);
  const networks = groups.filter((group) => group.departments.length > 0);
  const plainHeading = networks.length > 0 ? "Servers" : count(plain.length, "server", "servers");
  return (
    <div className="grid grid-cols-1 gap-7">
      {plain.length > 0 && (
        <section>
          <SectionHeading>{plainHeading}</SectionHeading>
          <div className="grid grid-cols-1 gap-1 rounded-card border border-border bg-surface p-1.5">
            {plain.map((group) => (
              <ServerRow key={group.head.id} server={group.head} onChoose={() => choose(group.head.id)} />
            ))}
          </div>
        </section>
      )}
      {networks.length > 0 && (
        <section>
          <SectionHeading>With departments</SectionHeading>
          <div className="grid grid-cols-1 gap-3">
            {networks.map((group) => (
              <div key={group.head.id} className="rounded-card border border-border bg-surface p-1.5">
                <ServerRow
                  server={group.head}
                  note={`Main server · ${count(group.departments.length, "department", "departments")}`}
                  onChoose={() => choose(group.head.id)}
                />
                <div className="mt-0.5 grid grid-cols-1 gap-0.5 border-t border-hairline pt-1.5">
                  {group.departments.map((department) => (
                    <ServerRow
                      key={department.id}
                      server={department}
                      department
                      onChoose={() => choose(department.id)}
                    />
                  ))}
                </div>
              </div>
            ))}
          </div>
        </section>
      )}
    </div>
  );
}

export function YourServers() {
  const { servers, error, refreshServers, selectServer } = useAccount();
  const [refreshing, setRefreshing] = useState(false);
  const refresh = () => {
    if (refreshing) return;
    setRefreshing(true);
    void refreshServers().finally(() => setRefreshing(false));
  };
  return (
    <div className="flex h-full flex-col bg-background">
      <TitleBar>
        <div className="ml-auto pr-2" data-no-drag>
          <AccountMenu />
        </div>
      </TitleBar>
      <main className="flex-1 overflow-y-auto">
        <div className="mx-auto w-full max-w-[720px] px-8 pt-8 pb-16">
          <div className="flex items-end justify-between gap-4">
            <div>
              <h1 className="text-3xl text-ink">Your Servers</h1>
              <p className="mt-1 text-md text-ink-3">Pick a server or department to moderate.</p>
            </div>
            <Button variant="secondary" size="sm" onClick={refresh} aria-busy={refreshing || undefined}>
              <RefreshCw
                size={14}
                aria-hidden
                className={cn(refreshing && "animate-spin motion-reduce:animate-none")}
              />
              Refresh Servers
            </Button>
          </div>
          {error && (
            <p
              role="alert"
              className="mt-4 rounded-inner border border-warn-line bg-[var(--jx-warn-wash)] px-3 py-2 text-sm text-warn [overflow-wrap:anywhere]"
            >
              {error}
            </p>
          )}
          <div className="mt-7">
            {servers === null ? (
              // A first load that failed leaves only its error above: nothing is loading any more.
              !error && <Placeholders />
            ) : servers.length === 0 ? (
              <div className="flex flex-col items-center rounded-card border border-dashed border-border px-8 py-12 text-center">
                <span className="grid size-12 place-items-center rounded-inner bg-control-hover text-ink-3">
                  <ServerOff size={20} aria-hidden />
                </span>
                <h2 className="mt-4 text-lg text-ink">No servers yet</h2>
                <p className="mt-1 max-w-[400px] text-sm text-ink-3">
                  Jix has to be in the server and you need one of its staff roles. If you were just given a role,
                  refresh your servers.
                </p>
              </div>
            ) : (
              <Groups groups={groupServers(servers)} choose={(id) => selectServer(id)} />
            )}
          </div>
        </div>
      </main>
    </div>
  );
}
