import { TEAM_TONE_RGB, teamTone } from "../format/team";
import { cn } from "./cn";

export function TeamChip({ team, className }: { team: string | null | undefined; className?: string }) {
  const [r, g, b] = TEAM_TONE_RGB[teamTone(team)];
  const name = (team ?? "").trim();
  return (
    <span
      className={cn("inline-flex h-5 items-center rounded-control border px-2 text-xs font-medium", className)}
      style={{
        borderColor: `rgb(${r} ${g} ${b} / 22%)`,
        background: `rgb(${r} ${g} ${b} / 10%)`,
        color: `rgb(${r} ${g} ${b})`,
      }}
    >
      {name || "No team"}
    </span>
  );
}
