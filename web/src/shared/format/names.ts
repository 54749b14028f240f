export function initials(name: string | null | undefined): string {
  const words = (name ?? "").trim().split(/\s+/).filter(Boolean).slice(0, 2);
  const letters = words.map((word) => Array.from(word)[0]?.toUpperCase() ?? "").join("");
  return letters || "?";
}

export type PunishmentTone = "bad" | "warn" | "neutral";

export function punishmentTone(type: string | null | undefined): PunishmentTone {
  const lower = (type ?? "").toLowerCase();
  if (["ban", "bolo", "blacklist", "terminat"].some((word) => lower.includes(word))) return "bad";
  if (["kick", "warn", "strike"].some((word) => lower.includes(word))) return "warn";
  return "neutral";
}
