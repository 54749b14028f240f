import { AccountProvider } from "./account/account-provider";
import { Dashboard } from "./dashboard/dashboard";
import { CrashBoundary } from "./frame/crash-boundary";
import { LiveFeedProvider } from "./live/live-feed-provider";
import { ToastHost } from "./toasts/toast-host";
import { TestProbe } from "./test-probe";

export function MainApp() {
  return (
    <CrashBoundary>
      <AccountProvider>
        <ToastHost>
          <LiveFeedProvider>
            {__TAVRIN_PAGETEST__ && <TestProbe />}
            <Dashboard />
          </LiveFeedProvider>
        </ToastHost>
      </AccountProvider>
    </CrashBoundary>
  );
}
