// Test build only: records live frames and the feed status for the browser tests, and can
// make rendering fail to show the crash screen.
import { useEffect, useState } from "react";
import { exposeTestHooks } from "../shared/shell/test-hooks";
import { useAccount } from "./account/account-provider";
import { useLiveEvents, useLiveFeedStatus } from "./live/live-feed-provider";
import { useToast } from "./toasts/toast-host";

const frames: unknown[] = [];

export function TestProbe() {
  const status = useLiveFeedStatus();
  const showToast = useToast();
  const account = useAccount();
  const [crash, setCrash] = useState<string | null>(null);
  useLiveEvents((frame) => frames.push(frame));
  useEffect(
    () => exposeTestHooks({ frames, liveStatus: status, showToast, account, crash: setCrash }),
    [status, showToast, account],
  );
  if (crash !== null) throw new Error(crash);
  return null;
}
