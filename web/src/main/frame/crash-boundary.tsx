import { Component, type ErrorInfo, type ReactNode } from "react";
import { commands } from "../../shared/ipc/commands";
import { logError } from "../../shared/log/log";
import { Button } from "../../shared/ui/button";
import { TitleBar } from "./title-bar";

interface State {
  error: unknown;
}

function firstTraceLine(info: ErrorInfo): string | null {
  const line = info.componentStack?.trim().split("\n")[0]?.trim();
  return line ? line : null;
}

/** Shows the crash screen when rendering fails anywhere below it. */
export class CrashBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null };

  static getDerivedStateFromError(error: unknown): State {
    return { error: error ?? new Error("Unknown error") };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    const where = firstTraceLine(info);
    logError("render", error, where ? `Tavrin crashed in ${where}` : "Tavrin crashed in a component");
  }

  override render(): ReactNode {
    if (this.state.error === null) return this.props.children;
    const message =
      this.state.error instanceof Error && this.state.error.message ? this.state.error.message : "Unknown error";
    return (
      <div className="flex h-full flex-col bg-background">
        <TitleBar />
        <div className="flex min-h-0 flex-1 items-center justify-center overflow-y-auto p-8">
          <div className="w-full max-w-[460px]">
            <h1 className="text-2xl">Something broke.</h1>
            <p className="mt-2 text-sm text-ink-2">
              Tavrin hit an error it could not recover from. Reloading usually fixes it, and your settings and shift are
              kept.
            </p>
            <pre className="mt-5 max-h-[40vh] overflow-y-auto rounded-inner border border-border bg-surface-sunken p-3 font-mono text-xs whitespace-pre-wrap text-ink-2 select-text [overflow-wrap:anywhere]">
              {message}
            </pre>
            <div className="mt-5 flex gap-2">
              <Button onClick={() => window.location.reload()}>Reload Tavrin</Button>
              <Button variant="secondary" onClick={() => void commands.openLogFolder().catch(() => undefined)}>
                Open Logs Folder
              </Button>
            </div>
          </div>
        </div>
      </div>
    );
  }
}
