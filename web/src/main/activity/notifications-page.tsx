import { CircleAlert, CircleCheck, Info, Siren, Trash2 } from "lucide-react";
import { useState, useSyncExternalStore, type ReactNode } from "react";
import { relativeTime } from "../../shared/format/time";
import { Button } from "../../shared/ui/button";
import { cn } from "../../shared/ui/cn";
import { SearchField } from "../controls/search-field";
import { useNow } from "../mod-panel/use-now";
import { PageHeader } from "../settings/settings-ui";
import { clearInbox, readInbox, subscribeInbox, type InboxEntry } from "../toasts/inbox-store";
import { EmptyCard, fullTime } from "./activity-ui";

const KINDS: Record<string, { icon: ReactNode; tile: string }> = {
  done: { icon: <CircleCheck />, tile: "bg-good-soft text-good" },
  prompt: { icon: <Info />, tile: "bg-info-soft text-info" },
  modcall: { icon: <Siren />, tile: "bg-warn-soft text-warn" },
  error: { icon: <CircleAlert />, tile: "bg-bad-soft text-bad" },
};

export function searchInbox(entries: readonly InboxEntry[], search: string): InboxEntry[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...entries];
  return entries.filter((entry) =>
    [entry.title, entry.meta, entry.body].some((text) => text?.toLowerCase().includes(needle)),
  );
}

export function NotificationsPage() {
  const entries = useSyncExternalStore(subscribeInbox, readInbox);
  const [search, setSearch] = useState("");
  const now = useNow(30_000);
  const shown = searchInbox(entries, search);
  return (
    <>
      <PageHeader title="Notifications" description="Everything Tavrin has told you on this computer, newest first." />
      <div className="mb-4 flex gap-2">
        <SearchField value={search} onChange={setSearch} placeholder="Search notifications" className="flex-1" />
        <Button variant="secondary" onClick={clearInbox} disabled={entries.length === 0}>
          <Trash2 size={14} aria-hidden /> Clear
        </Button>
      </div>
      {shown.length === 0 ? (
        <EmptyCard
          title={search.trim() ? "Nothing matches" : "No notifications yet"}
          body="Mod calls, session alerts, shift changes and anything else Tavrin pops up land here."
        />
      ) : (
        <ol className="divide-y divide-hairline overflow-hidden rounded-card border border-border bg-surface">
          {shown.map((entry) => {
            const kind = KINDS[entry.kind] ?? KINDS.prompt!;
            const line = [entry.meta, entry.source ? `From ${entry.source}` : null].filter(Boolean).join(" · ");
            return (
              <li key={entry.id} className="flex gap-3.5 px-4 py-3.5">
                <span
                  className={cn(
                    "grid size-8 shrink-0 place-items-center rounded-[10px] [&_svg]:size-[15px]",
                    kind.tile,
                  )}
                >
                  {kind.icon}
                </span>
                <div className="min-w-0 flex-1">
                  <p className="text-md font-medium text-ink [overflow-wrap:anywhere]">{entry.title}</p>
                  {entry.body && <p className="mt-0.5 text-sm text-ink-2 [overflow-wrap:anywhere]">{entry.body}</p>}
                  {line && <p className="mt-1 text-xs text-ink-3 [overflow-wrap:anywhere]">{line}</p>}
                </div>
                <time
                  className="shrink-0 text-xs text-ink-4"
                  title={fullTime(entry.at)}
                  dateTime={new Date(entry.at).toISOString()}
                >
                  {relativeTime(entry.at / 1000, now)}
                </time>
              </li>
            );
          })}
        </ol>
      )}
    </>
  );
}
