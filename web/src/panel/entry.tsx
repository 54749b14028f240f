import "../shared/styles/index.css";
import { MotionConfig } from "motion/react";
import { startPage } from "../shared/shell/start-page";
import { PanelApp } from "./panel-app";

// The tray panel never talks to the web service: nothing here may import its client.
void startPage({
  scope: "panel",
  render: () => (
    <MotionConfig reducedMotion="user">
      <PanelApp />
    </MotionConfig>
  ),
});
