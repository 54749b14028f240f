// What the General page says about the Discord connection.

import type { Snapshot } from "../native/records";

export function presenceText(presence: Snapshot["presence"] | undefined): string | null {
  if (!presence) return "Not connected yet.";
  switch (presence.status) {
    case "off":
      return "Not connected yet.";
    case "connecting":
      return "Connecting to Discord…";
    case "showing":
      return null;
    case "unavailable":
      if (presence.detail === "Discord isn't open") return "Discord isn't open. Tavrin tries again every 30 seconds.";
      return `Discord didn't show it: ${presence.detail || "unknown reason"}.`;
  }
}
