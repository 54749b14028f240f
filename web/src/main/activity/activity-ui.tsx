import { Inbox } from "lucide-react";
import type { ReactNode } from "react";

const full = new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });

/** The tooltip of a relative time: short month, day, two-digit hour and minute. */
export function fullTime(ms: number): string {
  return full.format(new Date(ms));
}

export function EmptyCard({ title, body, icon }: { title: string; body?: string; icon?: ReactNode }) {
  return (
    <div className="flex flex-col items-center rounded-card border border-dashed border-border px-8 py-12 text-center">
      <span className="grid size-11 place-items-center rounded-inner bg-control-hover text-ink-3 [&_svg]:size-[18px]">
        {icon ?? <Inbox />}
      </span>
      <p className="mt-3.5 text-lg text-ink [overflow-wrap:anywhere]">{title}</p>
      {body && <p className="mt-1 max-w-[380px] text-sm text-ink-3 [overflow-wrap:anywhere]">{body}</p>}
    </div>
  );
}
