import "../shared/styles/index.css";
import { MotionConfig } from "motion/react";
import { startPage } from "../shared/shell/start-page";
import { currentSession, sessionReady, subscribeSession } from "../shared/session/session-store";
import { exposeTestHooks } from "../shared/shell/test-hooks";

if (__TAVRIN_PAGETEST__) {
  let sessionChanges = 0;
  subscribeSession(() => (sessionChanges += 1));
  exposeTestHooks({ currentSession, sessionChanges: () => sessionChanges });
}

// The capture overlay's screens render here.
function OverlayApp() {
  return <MotionConfig reducedMotion="user">{null}</MotionConfig>;
}

void startPage({ scope: "overlay", ready: sessionReady(), render: () => <OverlayApp /> });
