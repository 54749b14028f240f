import { AccountProvider, useAccount } from "./account/account-provider";
import { Dashboard } from "./dashboard/dashboard";
import { CrashBoundary } from "./frame/crash-boundary";
import { LiveFeedProvider } from "./live/live-feed-provider";
import { SignInScreen } from "./sign-in/sign-in-screen";
import { ToastHost } from "./toasts/toast-host";
import { TestProbe } from "./test-probe";

function Screens() {
  const { status } = useAccount();
  return status === "signedIn" ? <Dashboard /> : <SignInScreen />;
}

export function MainApp() {
  return (
    <CrashBoundary>
      <AccountProvider>
        <ToastHost>
          <LiveFeedProvider>
            {__TAVRIN_PAGETEST__ && <TestProbe />}
            <Screens />
          </LiveFeedProvider>
        </ToastHost>
      </AccountProvider>
    </CrashBoundary>
  );
}
