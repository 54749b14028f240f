import { Copy, FolderOpen, ScrollText, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { copyText } from "../../shared/bridge/platform";
import { commands, type DiagnosticEntry } from "../../shared/ipc/commands";
import { describeError } from "../../shared/log/describe-error";
import { relativeTime } from "../../shared/format/time";
import { Button } from "../../shared/ui/button";
import { SearchField } from "../controls/search-field";
import { useSnapshot } from "../duties/snapshot-provider";
import { useFocusInterval } from "../duties/window-focus";
import { useNow } from "../mod-panel/use-now";
import { PageHeader } from "../settings/settings-ui";
import { useToast } from "../toasts/toast-host";
import { EmptyCard, fullTime } from "./activity-ui";
import { copiedText, noticeLines } from "./notice-lines";

export const LOG_READ_PERIOD_MS = 3_000;

export function LogsPage() {
  const showToast = useToast();
  const { settings } = useSnapshot();
  const [entries, setEntries] = useState<DiagnosticEntry[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const now = useNow(30_000);

  useFocusInterval(() => {
    commands.readDiagnosticLog().then(
      (list) => {
        setEntries(Array.isArray(list) ? list : []);
        setError(null);
      },
      (failure: unknown) => setError(describeError(failure)),
    );
  }, LOG_READ_PERIOD_MS);

  const lines = noticeLines(entries ?? [], search);
  const copy = () => {
    copyText(copiedText(lines)).then(
      () => showToast({ kind: "done", title: `Copied ${lines.length} ${lines.length === 1 ? "entry" : "entries"}` }),
      () => showToast({ kind: "error", title: "The log wasn't copied" }),
    );
  };
  const openFolder = () => {
    commands.openLogFolder().catch((failure: unknown) =>
      showToast({
        kind: "error",
        title: "The logs folder didn't open",
        body: typeof failure === "string" ? failure : describeError(failure),
      }),
    );
  };

  const failedEmpty = error !== null && entries === null;
  return (
    <>
      <PageHeader
        title="Logs"
        description="Things that didn't work since Tavrin started, like a shift that wouldn't start or a punishment that wasn't logged, and why."
      />
      <div className="mb-4 flex gap-2">
        <SearchField value={search} onChange={setSearch} placeholder="Search the log" className="flex-1" />
        <Button variant="secondary" onClick={copy} disabled={lines.length === 0}>
          <Copy size={14} aria-hidden /> Copy
        </Button>
        {settings.behaviour.debugLog && (
          <Button variant="secondary" onClick={openFolder} title="The full log, for Jix support">
            <FolderOpen size={14} aria-hidden /> Open Folder
          </Button>
        )}
      </div>
      {lines.length === 0 ? (
        <EmptyCard
          icon={<ScrollText />}
          title={
            failedEmpty
              ? "The log couldn't be read"
              : entries === null
                ? "Loading…"
                : search.trim()
                  ? "Nothing matches"
                  : "Nothing has gone wrong"
          }
          body={failedEmpty && error ? error : "When something you do doesn't work, it shows up here with the reason."}
        />
      ) : (
        <ol className="divide-y divide-hairline overflow-hidden rounded-card border border-border bg-surface">
          {lines.map((line) => (
            <li key={line.key} className="flex gap-3 px-4 py-3">
              <TriangleAlert size={15} aria-hidden className="mt-0.5 shrink-0 text-warn" />
              <p className="min-w-0 flex-1 text-sm text-ink-2 select-text [overflow-wrap:anywhere]">{line.text}</p>
              <time
                className="shrink-0 text-xs text-ink-4"
                title={fullTime(line.at)}
                dateTime={new Date(line.at).toISOString()}
              >
                {relativeTime(line.at / 1000, now)}
              </time>
            </li>
          ))}
        </ol>
      )}
    </>
  );
}
