import "../shared/styles/index.css";
import { MotionConfig } from "motion/react";
import { startPage } from "../shared/shell/start-page";
import { currentSession, sessionReady, subscribeSession } from "../shared/session/session-store";
import { exposeTestHooks } from "../shared/shell/test-hooks";
import { OverlayApp } from "./overlay-app";

if (__TAVRIN_PAGETEST__) {
  let sessionChanges = 0;
  subscribeSession(() => (sessionChanges += 1));
  exposeTestHooks({ currentSession, sessionChanges: () => sessionChanges });
}

void startPage({
  scope: "overlay",
  ready: sessionReady(),
  render: () => (
    <MotionConfig reducedMotion="user">
      <OverlayApp />
    </MotionConfig>
  ),
});
