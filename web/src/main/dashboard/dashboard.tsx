// The main page inside the toast host and the live feed: the background duties, the boot
// gate and the choice of screen, and the update card.

import { listen } from "../../shared/bridge/native-bridge";
import { useSubscription } from "../../shared/bridge/use-subscription";
import { Spinner } from "../../shared/ui/spinner";
import { useAccount } from "../account/account-provider";
import { PageDuties } from "../duties/page-duties";
import { SnapshotProvider, useSnapshot } from "../duties/snapshot-provider";
import { BootGate } from "../frame/boot-gate";
import { DashboardNavProvider, useDashboardNav, type PendingPlayer } from "../frame/dashboard-nav";
import { TitleBar } from "../frame/title-bar";
import { UpdateCard } from "../frame/update-card";
import { ModPanel } from "../mod-panel/mod-panel";
import { YourServers } from "../servers/your-servers";
import { SettingsScreens } from "../settings/settings-screens";
import { SignInScreen } from "../sign-in/sign-in-screen";

function LoadingScreen() {
  return (
    <div className="flex h-full flex-col bg-background">
      <TitleBar />
      <div className="grid flex-1 place-items-center" role="status" aria-label="Loading">
        <Spinner size={22} />
      </div>
    </div>
  );
}

function readPlayer(payload: unknown): PendingPlayer | null {
  if (typeof payload !== "object" || payload === null) return null;
  const { username, id } = payload as { username?: unknown; id?: unknown };
  if (typeof username !== "string" || username === "") return null;
  return { username, id: typeof id === "string" || typeof id === "number" ? id : null };
}

function useOpenPlayerEvents() {
  const { closeSettings, setPendingPlayer } = useDashboardNav();
  useSubscription(
    () =>
      listen("jix://open-player", (event) => {
        const player = readPlayer(event.payload);
        if (!player) return;
        closeSettings();
        setPendingPlayer(player);
      }),
    [closeSettings, setPendingPlayer],
  );
}

function Screens() {
  const { status, server } = useAccount();
  const { snapshot } = useSnapshot();
  const { page } = useDashboardNav();
  useOpenPlayerEvents();
  if (status !== "signedIn") return <SignInScreen />;
  if (!snapshot) return <LoadingScreen />;
  if (page) return <SettingsScreens page={page} />;
  if (server) return <ModPanel key={server.id} server={server} />;
  return <YourServers />;
}

export function Dashboard() {
  return (
    <SnapshotProvider>
      <DashboardNavProvider>
        <PageDuties />
        <BootGate>
          <Screens />
        </BootGate>
        <UpdateCard />
      </DashboardNavProvider>
    </SnapshotProvider>
  );
}
