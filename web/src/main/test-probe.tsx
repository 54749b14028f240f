// Test build only: records live frames and the feed status for the browser tests.
import { useEffect } from "react";
import { exposeTestHooks } from "../shared/shell/test-hooks";
import { useAccount } from "./account/account-provider";
import { useLiveEvents, useLiveFeedStatus } from "./live/live-feed-provider";
import { useToast } from "./toasts/toast-host";

const frames: unknown[] = [];

export function TestProbe() {
  const status = useLiveFeedStatus();
  const showToast = useToast();
  const account = useAccount();
  useLiveEvents((frame) => frames.push(frame));
  useEffect(() => exposeTestHooks({ frames, liveStatus: status, showToast, account }), [status, showToast, account]);
  return null;
}
