// Text that comes from outside (names, reasons, server names) as the page shows it: without
// the invisible controls that change the direction of what follows them. An override in a
// display name would otherwise turn the rest of its line around on screen.

// Embeddings and overrides (U+202A-U+202E), isolates (U+2066-U+2069) and the marks
// (U+200E, U+200F, U+061C).
const DIRECTION_CONTROLS = /[\u202a-\u202e\u2066-\u2069\u200e\u200f\u061c]/g;

export function displayText(text: string): string {
  return text.replace(DIRECTION_CONTROLS, "");
}
