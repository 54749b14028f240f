// The capture history: search, sort and filter, a selection to copy or forget, and one
// row per remembered player.

import {
  BadgeCheck,
  Ban,
  Check,
  ClipboardCopy,
  Copy,
  ExternalLink,
  History as HistoryIcon,
  Trash2,
  X,
} from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { copyText, openUrl } from "../../shared/bridge/platform";
import { listen } from "../../shared/bridge/native-bridge";
import { useSubscription } from "../../shared/bridge/use-subscription";
import { commands } from "../../shared/ipc/commands";
import { describeError } from "../../shared/log/describe-error";
import { accountAge, relativeTime } from "../../shared/format/time";
import { gameProfileUrl } from "../../shared/hosts";
import { Button } from "../../shared/ui/button";
import { cn } from "../../shared/ui/cn";
import { PlaceholderArt } from "../../shared/ui/headshot-tile";
import { RemoteImage } from "../../shared/ui/remote-image";
import { TruncatedText } from "../../shared/ui/truncated-text";
import { ChoiceList } from "../controls/choice-list";
import { SearchField } from "../controls/search-field";
import { useSnapshot } from "../duties/snapshot-provider";
import { MenuContent, MenuItem, MenuRoot, MenuTrigger } from "../frame/menu";
import { useNow } from "../mod-panel/use-now";
import type { HistoryEntry } from "../native/records";
import { PageHeader } from "../settings/settings-ui";
import { useToast } from "../toasts/toast-host";
import { EmptyCard } from "./activity-ui";
import {
  countLine,
  EXPORT_LABELS,
  exportHistory,
  FILTER_LABELS,
  SORT_LABELS,
  visibleHistory,
  type ExportFormat,
  type HistoryFilter,
  type HistorySort,
} from "./history-view";

const sortChoices = (Object.keys(SORT_LABELS) as HistorySort[]).map((value) => ({ value, label: SORT_LABELS[value] }));
const filterChoices = (Object.keys(FILTER_LABELS) as HistoryFilter[]).map((value) => ({
  value,
  label: FILTER_LABELS[value],
}));

const NO_ENTRIES: HistoryEntry[] = [];

function isEntryList(value: unknown): value is HistoryEntry[] {
  return Array.isArray(value);
}

/** The entries, and until the first list arrives whether it is still on its way or failed. */
function useHistoryEntries() {
  const [entries, setEntries] = useState<HistoryEntry[] | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let gone = false;
    commands.history().then(
      (list) => {
        if (!gone) setEntries(isEntryList(list) ? list : []);
      },
      (error: unknown) => {
        if (!gone) setFailure(typeof error === "string" ? error : describeError(error));
      },
    );
    return () => {
      gone = true;
    };
  }, []);
  useSubscription(
    () =>
      listen<unknown>("lumiro://history", (event) => {
        if (isEntryList(event.payload)) setEntries(event.payload);
      }),
    [],
  );
  return { entries, failure, setEntries };
}

function Row({
  entry,
  selected,
  selecting,
  focused,
  now,
  onToggle,
  onCopy,
  onForget,
  onFocus,
}: {
  entry: HistoryEntry;
  selected: boolean;
  selecting: boolean;
  focused: boolean;
  now: number;
  onToggle: () => void;
  onCopy: () => void;
  onForget: () => void;
  onFocus: () => void;
}) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), 1_200);
    return () => window.clearTimeout(timer);
  }, [copied]);
  const age = accountAge(entry.created, now);
  const line = [`@${entry.username}`, age, entry.captures > 1 ? `seen ${entry.captures}×` : null]
    .filter(Boolean)
    .join(" · ");
  return (
    <li
      role="option"
      id={`capture-${entry.id}`}
      aria-selected={selected}
      onClick={() => (selecting ? onToggle() : onCopy())}
      onMouseDown={onFocus}
      className={cn(
        "group flex cursor-default items-center gap-3 px-3 py-2.5 transition-colors duration-[var(--jx-fast)] hover:bg-surface-hover",
        selected && "bg-accent-soft hover:bg-accent-soft",
        focused && "shadow-[inset_2px_0_0_var(--jx-ink)]",
      )}
    >
      <span className="relative size-9 shrink-0">
        <span className="block size-9 overflow-hidden rounded-full bg-surface-raised">
          <RemoteImage
            url={entry.avatarUrl}
            className="size-full object-cover"
            fallback={<PlaceholderArt className="scale-100" />}
          />
        </span>
        <span
          className={cn(
            "absolute inset-0 grid place-items-center rounded-full bg-[#000000a6] opacity-0 transition-opacity duration-[var(--jx-fast)] group-hover:opacity-100",
            (selecting || selected) && "opacity-100",
          )}
        >
          <input
            type="checkbox"
            aria-label={`Select ${entry.username}`}
            checked={selected}
            onClick={(event) => event.stopPropagation()}
            onChange={onToggle}
            tabIndex={-1}
            className="size-4 accent-[var(--jx-ink)]"
          />
        </span>
      </span>
      <div className="min-w-0 flex-1">
        <p className="flex items-center gap-1.5 text-md font-medium text-ink">
          <TruncatedText text={entry.displayName || entry.username} />
          {entry.hasVerifiedBadge && (
            <BadgeCheck size={14} aria-label="Verified badge" className="shrink-0 text-info" />
          )}
          {entry.isBanned && <Ban size={13} aria-label="Terminated" className="shrink-0 text-bad" />}
        </p>
        <TruncatedText as="p" text={line} className="text-xs text-ink-3" />
      </div>
      <span className="shrink-0 text-xs text-ink-4">{relativeTime(entry.lastSeen, now)}</span>
      <div className="flex shrink-0 items-center gap-0.5" onClick={(event) => event.stopPropagation()}>
        <Button
          variant="ghost"
          size="icon-xs"
          aria-label={`Copy ${entry.username}`}
          title="Copy"
          onClick={() => {
            onCopy();
            setCopied(true);
          }}
        >
          {copied ? <Check size={13} aria-hidden className="text-good" /> : <Copy size={13} aria-hidden />}
        </Button>
        <span className="flex size-6 shrink-0">
          {entry.userId !== null && (
            <Button
              variant="ghost"
              size="icon-xs"
              aria-label={`Open ${entry.username} on Roblox`}
              title="Open on Roblox"
              onClick={() => void openUrl(gameProfileUrl(entry.userId!)).catch(() => undefined)}
            >
              <ExternalLink size={13} aria-hidden />
            </Button>
          )}
        </span>
        <Button
          variant="ghost"
          size="icon-xs"
          aria-label={`Forget ${entry.username}`}
          title="Forget"
          onClick={onForget}
        >
          <X size={13} aria-hidden />
        </Button>
      </div>
    </li>
  );
}

export function HistoryPage() {
  const showToast = useToast();
  const { settings } = useSnapshot();
  const keepHistory = settings.behaviour.keepHistory;
  const history = useHistoryEntries();
  const { setEntries } = history;
  const entries = history.entries ?? NO_ENTRIES;
  const [search, setSearch] = useState("");
  const [sort, setSort] = useState<HistorySort>("recent");
  const [filter, setFilter] = useState<HistoryFilter>("all");
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const now = useNow(30_000);

  const visible = useMemo(() => visibleHistory(entries, search, sort, filter), [entries, search, sort, filter]);
  const visibleIds = useMemo(() => new Set(visible.map((entry) => entry.id)), [visible]);
  const liveSelection = useMemo(
    () => new Set([...selected].filter((id) => visibleIds.has(id))),
    [selected, visibleIds],
  );
  if (liveSelection.size !== selected.size) setSelected(liveSelection);
  const focused = visible.find((entry) => entry.id === focusedId)?.id ?? visible[0]?.id ?? null;
  const selecting = liveSelection.size > 0;

  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f") {
        event.preventDefault();
        searchRef.current?.focus();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const replace = useCallback(
    (list: unknown) => {
      if (isEntryList(list)) setEntries(list);
    },
    [setEntries],
  );
  // A change the native side could not save is not made there either: the list stays.
  const notSaved = useCallback(() => showToast({ kind: "error", title: "History couldn't be saved" }), [showToast]);
  const forget = (ids: string[]) => {
    for (const id of ids) commands.forgetHistoryEntry(id).then(replace, notSaved);
  };
  const copyUsername = (entry: HistoryEntry) => void copyText(entry.username).catch(() => undefined);
  const toggle = (id: string) =>
    setSelected((previous) => {
      const next = new Set(previous);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  const copyAs = (format: ExportFormat) => {
    const chosen = visible.filter((entry) => liveSelection.has(entry.id));
    copyText(exportHistory(chosen, format)).then(
      () => showToast({ kind: "done", title: `Copied ${chosen.length} as ${EXPORT_LABELS[format]}` }),
      () => showToast({ kind: "error", title: "That wasn't copied" }),
    );
  };

  const onListKey = (event: KeyboardEvent<HTMLUListElement>) => {
    const index = visible.findIndex((entry) => entry.id === focused);
    const at = (n: number) => visible[Math.min(visible.length - 1, Math.max(0, n))];
    const entry = visible[index];
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      setFocusedId(at(index + (event.key === "ArrowDown" ? 1 : -1))?.id ?? null);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "a") {
      setSelected(new Set(visible.map((item) => item.id)));
    } else if (event.key === " " && entry) {
      toggle(entry.id);
    } else if (event.key === "Enter" && entry) {
      copyUsername(entry);
    } else if ((event.key === "Backspace" || event.key === "Delete") && entry) {
      forget([entry.id]);
    } else return;
    event.preventDefault();
  };

  const searching = search.trim() !== "" || filter !== "all";
  return (
    <>
      <PageHeader title="History" description="The last 100 usernames you captured, kept on this machine." />
      <div className="mb-3 flex flex-wrap gap-2">
        <SearchField
          ref={searchRef}
          value={search}
          onChange={setSearch}
          placeholder="Search captures"
          className="min-w-[200px] flex-1"
        />
        <ChoiceList label="Sort captures" value={sort} choices={sortChoices} onChange={setSort} className="w-[140px]" />
        <ChoiceList
          label="Filter captures"
          value={filter}
          choices={filterChoices}
          onChange={setFilter}
          className="w-[130px]"
        />
        <Button
          variant="secondary"
          disabled={entries.length === 0}
          onClick={() => commands.clearHistory().then(replace, notSaved)}
        >
          <Trash2 size={14} aria-hidden /> Clear
        </Button>
      </div>
      {!keepHistory && entries.length > 0 && (
        <p className="mb-3 text-sm text-warn">
          Recording is off, so new captures aren't saved. Turn Keep history back on in Capture.
        </p>
      )}
      {selecting && (
        // Sticks to the top of the scrolled page, so a selection made far down the list
        // (Ctrl+A) shows its bar whole, under the title bar and not behind it.
        <div
          role="toolbar"
          aria-label="Selected captures"
          className="sticky top-2 z-[var(--jx-z-sticky)] mb-3 flex items-center gap-2 rounded-inner border border-border-strong bg-surface-raised px-3 py-2 shadow-pop"
        >
          <span className="flex-1 text-sm font-medium text-ink">{liveSelection.size} selected</span>
          <MenuRoot modal={false}>
            <MenuTrigger asChild>
              <Button variant="secondary" size="sm">
                <ClipboardCopy size={14} aria-hidden /> Copy as
              </Button>
            </MenuTrigger>
            <MenuContent align="end" className="min-w-[160px]">
              {(Object.keys(EXPORT_LABELS) as ExportFormat[]).map((format) => (
                <MenuItem key={format} onSelect={() => copyAs(format)}>
                  {EXPORT_LABELS[format]}
                </MenuItem>
              ))}
            </MenuContent>
          </MenuRoot>
          <Button
            variant="destructive"
            size="sm"
            onClick={() => {
              forget([...liveSelection]);
              setSelected(new Set());
            }}
          >
            Forget
          </Button>
          <Button variant="ghost" size="sm" onClick={() => setSelected(new Set())}>
            Cancel
          </Button>
        </div>
      )}
      {visible.length === 0 ? (
        history.entries === null ? (
          history.failure !== null ? (
            <EmptyCard icon={<HistoryIcon />} title="History couldn't be read" body={history.failure} />
          ) : (
            <EmptyCard icon={<HistoryIcon />} title="Loading…" />
          )
        ) : searching && entries.length > 0 ? (
          <EmptyCard title="Nothing matches" body="No captures match this search or filter." />
        ) : keepHistory ? (
          <EmptyCard
            icon={<HistoryIcon />}
            title="No captures yet"
            body="Press your capture key over a username in game and it shows up here."
          />
        ) : (
          <EmptyCard
            icon={<HistoryIcon />}
            title="History is off"
            body="Turn Keep history on in Capture to remember the names you read."
          />
        )
      ) : (
        <>
          <p className="mb-2 px-1 text-xs text-ink-3">{countLine(visible.length, entries.length)}</p>
          <ul
            role="listbox"
            aria-label="Captures"
            aria-multiselectable="true"
            tabIndex={0}
            aria-activedescendant={focused ? `capture-${focused}` : undefined}
            onKeyDown={onListKey}
            className="divide-y divide-hairline overflow-hidden rounded-card border border-border bg-surface outline-none focus-visible:ring-2 focus-visible:ring-focus"
          >
            {visible.map((entry) => (
              <Row
                key={entry.id}
                entry={entry}
                selected={liveSelection.has(entry.id)}
                selecting={selecting}
                focused={entry.id === focused}
                now={now}
                onToggle={() => toggle(entry.id)}
                onCopy={() => copyUsername(entry)}
                onForget={() => forget([entry.id])}
                onFocus={() => setFocusedId(entry.id)}
              />
            ))}
          </ul>
        </>
      )}
    </>
  );
}
