// Punishments logged from the overlay reach this window's toasts and notification inbox.

import { listen } from "../../shared/bridge/native-bridge";
import { useSubscription } from "../../shared/bridge/use-subscription";
import { OVERLAY_OUTCOME_EVENT, readOverlayOutcome } from "../../shared/ipc/overlay-outcome";
import { useToast } from "../toasts/toast-host";

export function useOverlayOutcomes(): void {
  const showToast = useToast();
  useSubscription(
    () =>
      listen(OVERLAY_OUTCOME_EVENT, (event) => {
        const outcome = readOverlayOutcome(event.payload);
        if (outcome) showToast(outcome);
      }),
    [showToast],
  );
}
