// The Discord activity the page wants, and a sender that talks to the native side only
// when that wish changes.

import { serverIconUrl } from "../../shared/format/discord-images";
import type { PresenceUpdate } from "../native/records";

export interface PresenceInput {
  richPresence: boolean;
  hideServer: boolean;
  server: { id: string; name: string; icon: string | null } | null;
  shift: { onBreak: boolean } | null;
  joinKey: string | null;
}

const IDLE: PresenceUpdate = { name: "Tavrin", details: "Scrolling the Dashboard", smallImage: null, joinCode: null };
const HIDDEN: PresenceUpdate = { name: "Tavrin", details: "Moderating with Jix", smallImage: null, joinCode: null };

/** True when the join key is worth reading: the activity would show the server. */
export function showsServer(input: Omit<PresenceInput, "joinKey">): boolean {
  return (
    input.richPresence && input.server !== null && input.shift !== null && !input.shift.onBreak && !input.hideServer
  );
}

/** The wanted activity, or null when nothing may be shown. */
export function wantedActivity(input: PresenceInput): PresenceUpdate | null {
  if (!input.richPresence) return null;
  if (!input.server || !input.shift || input.shift.onBreak) return IDLE;
  if (input.hideServer) return HIDDEN;
  return {
    name: `${input.server.name} with Jix`,
    details: "On Duty",
    smallImage: serverIconUrl(input.server, 256),
    joinCode: input.joinKey ? input.joinKey : null,
  };
}

export interface PresenceCalls {
  set(update: PresenceUpdate): void;
  clear(): void;
}

/** Sends set_presence only when the activity's JSON text changes, clear_presence when it goes. */
export class PresenceSender {
  private last: string | null | undefined = undefined;

  constructor(private readonly calls: PresenceCalls) {}

  update(activity: PresenceUpdate | null): void {
    if (activity === null) {
      if (this.last === null) return;
      this.last = null;
      this.calls.clear();
      return;
    }
    const text = JSON.stringify(activity);
    if (text === this.last) return;
    this.last = text;
    this.calls.set(activity);
  }
}
