// Teams, callsigns and locations as every screen shows them.

export type TeamTone = "civilian" | "police" | "sheriff" | "fire" | "dot" | "jail";

export const TEAM_TONE_RGB: Record<TeamTone, [number, number, number]> = {
  civilian: [212, 212, 216],
  police: [124, 180, 255],
  sheriff: [251, 191, 36],
  fire: [248, 113, 113],
  dot: [251, 146, 60],
  jail: [192, 132, 252],
};

const NAMED_TONES = new Set<TeamTone>(["police", "sheriff", "fire", "dot", "jail"]);

export function teamTone(team: string | null | undefined): TeamTone {
  const name = (team ?? "").trim().toLowerCase();
  return NAMED_TONES.has(name as TeamTone) ? (name as TeamTone) : "civilian";
}

export function teamLabel(team: string | null | undefined): string | null {
  const name = (team ?? "").trim();
  if (!name) return null;
  const lower = name.toLowerCase();
  return lower === "police" || lower === "sheriff" ? "Law Enforcement" : name;
}

export function teamLine(team: string | null | undefined, callsign: string | null | undefined): string {
  const lower = (team ?? "").trim().toLowerCase();
  const suffix = lower === "police" ? " (P)" : lower === "sheriff" ? " (S)" : "";
  const sign = (callsign ?? "").trim();
  return `${teamLabel(team) ?? "No team"}${suffix}${sign ? ` - ${sign}` : ""}`;
}

export interface GameLocation {
  postal?: string | number | null;
  street?: string | null;
}

function known(value: string | number | null | undefined): string | null {
  if (value === null || value === undefined) return null;
  const text = String(value).trim();
  return text ? text : null;
}

export function locationText(location: GameLocation | null | undefined): string | null {
  const postal = known(location?.postal);
  const street = known(location?.street);
  if (postal && street) return `${postal}, ${street}`;
  if (street) return street;
  if (postal) return `Postal ${postal}`;
  return null;
}

/** The permission as the players list shows it. */
export function permissionText(permission: string | null | undefined): string {
  const text = (permission ?? "").trim();
  return text ? text.replace("Server ", "") : "Normal";
}
