import { BellRing, CircleCheck, Siren, TriangleAlert, X } from "lucide-react";
import { useState } from "react";
import { Button } from "../../shared/ui/button";
import { cn } from "../../shared/ui/cn";
import { TruncatedText } from "../../shared/ui/truncated-text";
import type { ShownToast, ToastKind } from "./toast-store";

const KIND_TILES: Record<ToastKind, { icon: typeof CircleCheck; tile: string }> = {
  done: { icon: CircleCheck, tile: "bg-good-soft text-good border-good-line" },
  prompt: { icon: BellRing, tile: "bg-control-hover text-ink-2 border-border" },
  error: { icon: TriangleAlert, tile: "bg-warn-soft text-warn border-warn-line" },
  modcall: { icon: Siren, tile: "bg-control-hover text-ink-2 border-border" },
};

function countText(count: number): string {
  return count > 99 ? "99+" : String(count);
}

export function ToastCard({
  toast,
  contentHidden,
  onDismiss,
}: {
  toast: ShownToast;
  contentHidden: boolean;
  onDismiss: () => void;
}) {
  const [pointed, setPointed] = useState(false);
  const { icon: Icon, tile } = KIND_TILES[toast.kind];
  const meta = pointed && toast.source ? `From ${toast.source}` : toast.meta;
  const plain = !toast.meta && !toast.body;
  return (
    <div
      className="group relative flex gap-3 rounded-inner border border-border bg-popover p-3 pr-9 shadow-pop"
      onPointerEnter={() => setPointed(true)}
      onPointerLeave={() => setPointed(false)}
      onFocus={() => setPointed(true)}
      onBlur={() => setPointed(false)}
      data-toast-kind={toast.kind}
    >
      <div
        className={cn("flex w-full gap-3 transition-opacity duration-[var(--jx-fast)]", contentHidden && "opacity-0")}
      >
        <div className={cn("relative grid size-9 shrink-0 place-items-center rounded-[10px] border", tile)}>
          <Icon size={16} strokeWidth={2.2} aria-hidden />
          {toast.count > 1 && (
            <span
              className="absolute -right-1.5 -top-1.5 min-w-[18px] rounded-control bg-primary px-1 text-center text-[10.5px] font-semibold leading-[18px] text-primary-foreground ring-2 ring-popover"
              aria-label={`${toast.count} times`}
            >
              {countText(toast.count)}
            </span>
          )}
        </div>
        <div className="min-w-0 flex-1">
          {meta && (
            <TruncatedText as="p" text={meta} className="text-xs font-medium tracking-[0.04em] text-ink-3 uppercase" />
          )}
          <p
            className={cn(
              "text-sm leading-snug text-ink [overflow-wrap:anywhere]",
              plain ? "font-medium" : "font-semibold",
            )}
          >
            {toast.title}
          </p>
          {toast.body && (
            <p className="mt-0.5 line-clamp-3 text-sm leading-snug text-ink-2 [overflow-wrap:anywhere]">{toast.body}</p>
          )}
          {toast.action && (
            <Button
              size="xs"
              variant="default"
              className="mt-2"
              onClick={() => {
                toast.action?.run();
                onDismiss();
              }}
            >
              {toast.action.label}
            </Button>
          )}
        </div>
      </div>
      <button
        type="button"
        aria-label="Dismiss"
        title="Dismiss"
        onClick={onDismiss}
        className={cn(
          "absolute right-2 top-2 grid size-6 place-items-center rounded-control text-ink-3 opacity-0 transition-opacity duration-[var(--jx-fast)] hover:bg-surface-hover hover:text-ink focus-visible:opacity-100 group-hover:opacity-100",
          contentHidden && "hidden",
        )}
      >
        <X size={13} aria-hidden />
      </button>
    </div>
  );
}
