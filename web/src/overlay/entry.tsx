import "../shared/styles/index.css";
import { MotionConfig } from "motion/react";
import { sessionReady } from "../shared/session/session-store";
import { startPage } from "../shared/shell/start-page";

// The capture overlay's screens render here.
function OverlayApp() {
  return <MotionConfig reducedMotion="user">{null}</MotionConfig>;
}

void startPage({ scope: "overlay", ready: sessionReady(), render: () => <OverlayApp /> });
