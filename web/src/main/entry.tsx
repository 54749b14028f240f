import "../shared/styles/index.css";
import { sessionReady } from "../shared/session/session-store";
import { startPage } from "../shared/shell/start-page";
import { MainApp } from "./app";

void startPage({ scope: "main", ready: sessionReady(), render: () => <MainApp /> });
