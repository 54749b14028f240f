import "../shared/styles/index.css";
import { MotionConfig } from "motion/react";
import { startPage } from "../shared/shell/start-page";

// The tray panel's screens render here. The panel never talks to the web service.
function PanelApp() {
  return <MotionConfig reducedMotion="user">{null}</MotionConfig>;
}

void startPage({ scope: "panel", render: () => <PanelApp /> });
