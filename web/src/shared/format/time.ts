// Clocks, durations and relative times.

const two = (value: number) => String(value).padStart(2, "0");

function wholeSeconds(seconds: number): number {
  return Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
}

export function clockText(seconds: number): string {
  const total = wholeSeconds(seconds);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const rest = total % 60;
  return hours > 0 ? `${hours}:${two(minutes)}:${two(rest)}` : `${minutes}:${two(rest)}`;
}

export function durationText(seconds: number): string {
  const total = wholeSeconds(seconds);
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  if (hours === 0) return `${minutes}m`;
  return minutes === 0 ? `${hours}h` : `${hours}h ${minutes}m`;
}

export interface ShiftTimes {
  onBreak: boolean;
  durationSeconds: number;
  startedAt: number;
  breakSeconds: number;
  addedSeconds: number;
  removedSeconds: number;
}

export function shiftElapsed(shift: ShiftTimes | null | undefined, nowMs: number): number {
  if (!shift) return 0;
  if (shift.onBreak) return shift.durationSeconds;
  const now = Math.floor(nowMs / 1000);
  return Math.max(0, now - shift.startedAt - shift.breakSeconds + shift.addedSeconds - shift.removedSeconds);
}

export function relativeTime(unixSeconds: number, nowMs: number = Date.now()): string {
  const seconds = Math.max(0, Math.floor(nowMs / 1000 - unixSeconds));
  if (seconds < 60) return "just now";
  if (seconds < 3_600) return `${Math.floor(seconds / 60)}m ago`;
  if (seconds < 86_400) return `${Math.floor(seconds / 3_600)}h ago`;
  if (seconds < 604_800) return `${Math.floor(seconds / 86_400)}d ago`;
  return `${Math.floor(seconds / 604_800)}w ago`;
}

const plural = (count: number, unit: string) => `${count} ${unit}${count === 1 ? "" : "s"}`;

export function accountAge(created: string | null | undefined, nowMs: number = Date.now()): string | null {
  if (!created) return null;
  const at = Date.parse(created);
  if (Number.isNaN(at) || at > nowMs) return null;
  const days = Math.floor((nowMs - at) / 86_400_000);
  if (days < 1) return "today";
  if (days < 45) return plural(days, "day");
  const months = Math.floor(days / 30.44);
  if (months < 24) return plural(months, "month");
  return plural(Math.floor(days / 365.25), "year");
}
