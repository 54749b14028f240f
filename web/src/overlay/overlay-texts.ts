// Small texts and addresses the overlay's cards show.

const TYPE_ICON_WORDS = ["bolo", "ban", "kick", "warn", "note"] as const;
export type TypeIcon = (typeof TYPE_ICON_WORDS)[number] | "other";

export function typeIconOf(name: string): TypeIcon {
  const lower = name.toLowerCase();
  return TYPE_ICON_WORDS.find((word) => lower.includes(word)) ?? "other";
}

/** A service error's text for the form: a leading "SOME_CODE: " is left out. */
export function formErrorText(text: string): string {
  return text.replace(/^[A-Z_]+: /, "");
}

export function entryCountText(count: number): string {
  return `${count} ${count === 1 ? "entry" : "entries"}`;
}
