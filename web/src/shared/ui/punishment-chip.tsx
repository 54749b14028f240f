import { punishmentTone, type PunishmentTone } from "../format/names";
import { cn } from "./cn";
import { TruncatedText } from "./truncated-text";

const TONES: Record<PunishmentTone, string> = {
  bad: "bg-bad-soft text-bad",
  warn: "bg-warn-soft text-warn",
  neutral: "bg-control-hover text-ink-2",
};

export function PunishmentChip({ type, className }: { type: string; className?: string }) {
  return (
    <span
      className={cn(
        "inline-flex h-5 min-w-0 items-center rounded-control px-2 text-xs font-medium",
        TONES[punishmentTone(type)],
        className,
      )}
    >
      <TruncatedText text={type} />
    </span>
  );
}
