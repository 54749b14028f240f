// Small texts and addresses the overlay's cards show.

import type { LookupOutcome } from "./overlay-state";

const TYPE_ICON_WORDS = ["bolo", "ban", "kick", "warn", "note"] as const;
export type TypeIcon = (typeof TYPE_ICON_WORDS)[number] | "other";

export function typeIconOf(name: string): TypeIcon {
  const lower = name.toLowerCase();
  return TYPE_ICON_WORDS.find((word) => lower.includes(word)) ?? "other";
}

const UNVERIFIED_ID_LINES: Record<LookupOutcome, string> = {
  off: "Not verified with Roblox",
  // A name the directory found always has an id to show; this is only a fallback.
  found: "Not verified with Roblox",
  noAccount: "No Roblox account has this name",
  unreachable: "Couldn't reach Roblox to check this name",
};

/** The id line of a card without an id: why the name has none. */
export function unverifiedIdLine(lookup: LookupOutcome): string {
  return UNVERIFIED_ID_LINES[lookup];
}

/** A service error's text for the form: a leading "SOME_CODE: " is left out. */
export function formErrorText(text: string): string {
  return text.replace(/^[A-Z_]+: /, "");
}

export function entryCountText(count: number): string {
  return `${count} ${count === 1 ? "entry" : "entries"}`;
}
