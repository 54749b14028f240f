// The card that offers a required update while the dashboard runs, checked every hour.

import { LoaderCircle } from "lucide-react";
import { useEffect, useState } from "react";
import { openUrl } from "../../shared/bridge/platform";
import { MAKER_DOWNLOAD_URL, MAKER_SITE_NAME } from "../../shared/hosts";
import { commands } from "../../shared/ipc/commands";
import { Button } from "../../shared/ui/button";
import { FAILED_UPDATE_TEXT, progressField, progressPercent } from "./boot-gate-machine";

export const UPDATE_CHECK_PERIOD_MS = 3_600_000;

type CardKind = "ready" | "downloading" | "installing" | "failed" | "rejected";

interface CardState {
  kind: CardKind;
  percent: number | null;
}

function cardText({ kind, percent }: CardState): string {
  switch (kind) {
    case "ready":
      return "This update is required. Tavrin closes for a few seconds while it installs, then reopens.";
    case "downloading":
      return percent === null ? "Downloading the update…" : `Downloading the update… ${percent}%`;
    case "installing":
      return "Installing. Tavrin will reopen by itself.";
    case "failed":
      return FAILED_UPDATE_TEXT;
    case "rejected":
      return `This update can't install by itself. Download the latest version from ${MAKER_SITE_NAME}.`;
  }
}

export function UpdateCard() {
  const [version, setVersion] = useState<string | null>(null);
  const [state, setState] = useState<CardState>({ kind: "ready", percent: null });

  useEffect(() => {
    const timer = window.setInterval(() => {
      commands.checkUpdate().then(
        (offered) => {
          if (typeof offered === "string" && offered) setVersion(offered);
        },
        () => undefined,
      );
    }, UPDATE_CHECK_PERIOD_MS);
    return () => window.clearInterval(timer);
  }, []);

  if (!version) return null;

  const install = () => {
    let total: number | null = null;
    setState({ kind: "downloading", percent: null });
    commands
      .installUpdate((message) => {
        const event = progressField(message, "event");
        if (event === "started") {
          const value = progressField(message, "total");
          total = typeof value === "number" ? value : null;
        } else if (event === "progress") {
          const downloaded = progressField(message, "downloaded");
          if (typeof downloaded === "number")
            setState({ kind: "downloading", percent: progressPercent(downloaded, total) });
        } else if (event === "installing") setState({ kind: "installing", percent: 100 });
      })
      .catch((error: unknown) =>
        setState({ kind: String(error).includes("E_UPDATE_SIGNATURE") ? "rejected" : "failed", percent: null }),
      );
  };

  const busy = state.kind === "downloading" || state.kind === "installing";
  const barWidth = state.kind === "installing" ? 100 : (state.percent ?? 8);
  return (
    <section
      role="status"
      aria-label="Update required"
      className="fixed right-5 bottom-5 z-[var(--jx-z-drawer)] w-[var(--jx-update-card-width)] rounded-card border border-border bg-popover p-4 shadow-pop"
    >
      <div className="flex items-start justify-between gap-3">
        <div>
          <p className="text-xs font-medium tracking-wide text-warn uppercase">Update required</p>
          <p className="mt-0.5 font-heading text-lg text-ink">Tavrin {version}</p>
        </div>
        {busy && (
          <LoaderCircle size={16} aria-hidden className="mt-1 animate-spin text-ink-3 motion-reduce:animate-none" />
        )}
      </div>
      <p className="mt-2 text-sm text-ink-2">{cardText(state)}</p>
      {busy ? (
        <div
          role="progressbar"
          aria-label="Update download"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={state.kind === "installing" ? 100 : (state.percent ?? undefined)}
          className="mt-3 h-1.5 overflow-hidden rounded-control bg-control-hover"
        >
          <div
            className="h-full rounded-control bg-ink transition-[width] duration-[var(--jx-medium)]"
            style={{ width: `${barWidth}%` }}
          />
        </div>
      ) : (
        <div className="mt-3 flex gap-2">
          {state.kind === "ready" && (
            <Button size="sm" onClick={install}>
              Restart to update
            </Button>
          )}
          {state.kind === "failed" && (
            <Button size="sm" onClick={install}>
              Try again
            </Button>
          )}
          {state.kind === "rejected" && (
            <Button size="sm" onClick={() => void openUrl(MAKER_DOWNLOAD_URL).catch(() => undefined)}>
              Download from {MAKER_SITE_NAME}
            </Button>
          )}
        </div>
      )}
    </section>
  );
}
