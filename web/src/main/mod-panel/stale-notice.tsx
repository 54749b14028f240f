import { CloudOff } from "lucide-react";
import { staleNoticeText, staleSince, type Freshness } from "./stale-data";

/** A line over the panel while some list on screen could not be refreshed, saying since when. */
export function StaleNotice({ lists }: { lists: readonly Freshness[] }) {
  const since = staleSince(lists);
  if (since === undefined) return null;
  return (
    <div
      role="status"
      className="flex shrink-0 items-center gap-2 border-b border-warn-line bg-warn-soft px-4 py-1.5 text-sm text-warn"
    >
      <CloudOff size={14} aria-hidden className="shrink-0" />
      <span className="min-w-0">{staleNoticeText(since)}</span>
    </div>
  );
}
