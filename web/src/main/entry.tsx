import "../shared/styles/index.css";
import { sessionReady } from "../shared/session/session-store";
import { startPage } from "../shared/shell/start-page";
import { MainApp } from "./app";
import { api } from "../shared/api";
import { networkError } from "../shared/api/api-error";
import { cachedImageUrl, preloadImageCache } from "../shared/shell/image-cache";
import { commands } from "../shared/ipc/commands";
import { readInbox, subscribeInbox } from "./toasts/inbox-store";
import { exposeTestHooks } from "../shared/shell/test-hooks";

if (__TAVRIN_PAGETEST__) {
  let inboxChanges = 0;
  subscribeInbox(() => (inboxChanges += 1));
  exposeTestHooks({
    api,
    commands,
    networkError,
    cachedImageUrl,
    preloadImageCache,
    readInbox,
    inboxChanges: () => inboxChanges,
  });
}

void startPage({ scope: "main", ready: sessionReady(), render: () => <MainApp /> });
