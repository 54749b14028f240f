import { AccountProvider, useAccount } from "./account/account-provider";
import { Dashboard } from "./dashboard/dashboard";
import { CrashBoundary } from "./frame/crash-boundary";
import { LiveFeedProvider } from "./live/live-feed-provider";
import { SignInScreen } from "./sign-in/sign-in-screen";
import { ToastHost } from "./toasts/toast-host";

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
            <Screens />
          </LiveFeedProvider>
        </ToastHost>
      </AccountProvider>
    </CrashBoundary>
  );
}
