// Evidence as the service holds it: an https link opens in the browser, anything else is
// only shown, with a button that copies it.

import { Copy, ExternalLink } from "lucide-react";
import { copyText, openUrl } from "../../shared/bridge/platform";
import { isOpenableLink } from "./player-name";

export function EvidenceLink({ proof }: { proof: string }) {
  if (isOpenableLink(proof)) {
    return (
      <button
        type="button"
        onClick={() => void openUrl(proof.trim()).catch(() => undefined)}
        className="inline-flex items-center gap-1 text-xs font-medium text-info hover:underline"
        title={proof}
      >
        Evidence <ExternalLink size={11} aria-hidden />
      </button>
    );
  }
  return (
    <span className="inline-flex max-w-full items-center gap-1 text-xs text-ink-3">
      <span className="truncate select-text" title={proof}>
        Evidence: {proof}
      </span>
      <button
        type="button"
        aria-label="Copy the evidence link"
        title="Copy the evidence link"
        onClick={() => void copyText(proof).catch(() => undefined)}
        className="grid size-5 shrink-0 place-items-center rounded-full hover:bg-surface-hover hover:text-ink"
      >
        <Copy size={11} aria-hidden />
      </button>
    </span>
  );
}
