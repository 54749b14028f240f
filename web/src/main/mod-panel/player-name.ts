// The game's player-name rule and the checks of the punishment forms.

export const NAME_CHARACTERS = /^[A-Za-z0-9_]{3,20}$/;

/** 3 to 20 ASCII letters, digits and at most one "_", which is neither first nor last. */
export function isValidUsername(name: string): boolean {
  if (!NAME_CHARACTERS.test(name)) return false;
  if (name.startsWith("_") || name.endsWith("_")) return false;
  return name.indexOf("_") === name.lastIndexOf("_");
}

/** The hint shown under the username field while typing, or null. */
export function usernameProblem(text: string): string | null {
  const name = text.trim();
  if (name === "") return null;
  if (name.length < 3) return "Roblox usernames are at least 3 characters.";
  if (name.startsWith("_") || name.endsWith("_")) return "Roblox usernames cannot start or end with an underscore.";
  if (name.split("_").length > 2) return "Roblox usernames have at most one underscore.";
  return null;
}

const EVIDENCE_LINK = /^https?:\/\/\S+$/i;

export const EVIDENCE_PROBLEM = "Evidence has to be an http or https link.";

export function evidenceProblem(text: string): string | null {
  const link = text.trim();
  return link === "" || EVIDENCE_LINK.test(link) ? null : EVIDENCE_PROBLEM;
}

/** Only https evidence is opened in the browser; anything else is shown as text to copy. */
export function isOpenableLink(link: string | null | undefined): link is string {
  if (!link) return false;
  try {
    const url = new URL(link.trim());
    return url.protocol === "https:" && url.hostname !== "";
  } catch {
    return false;
  }
}

export type InGameAction = "kick" | "ban";

/** "kicked" or "banned", for the texts about an in-game action. */
export function inGameDone(action: InGameAction): string {
  return action === "kick" ? "kicked" : "banned";
}

// Control characters (C0, DEL, C1) and the two Unicode line separators.
// eslint-disable-next-line no-control-regex
const LINE_BREAKING = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g;

/**
 * A reason as one line: control characters, line breaks and runs of white space become a
 * single blank, so the game's command parser can never read a second command from it.
 */
export function singleLineReason(reason: string): string {
  return reason.replace(LINE_BREAKING, " ").replace(/\s+/g, " ").trim();
}

/** The in-game command, or null when the name breaks the rule or no reason remains. */
export function inGameCommand(action: InGameAction, username: string, reason: string): string | null {
  if (!isValidUsername(username)) return null;
  const line = singleLineReason(reason);
  if (line === "") return null;
  return `:${action} ${username} ${line}`;
}

/** The in-game action a punishment type carries, for the tiers that may act in game. */
export function inGameActionFor(type: string, tier: string | null | undefined): InGameAction | null {
  if (tier !== "admin" && tier !== "management") return null;
  const lower = type.trim().toLowerCase();
  if (lower === "kick") return "kick";
  if (lower === "ban") return "ban";
  return null;
}
