import { Bug, Cpu, EyeOff, Info, Minimize2, RefreshCw, Timer } from "lucide-react";
import { commands } from "../../shared/ipc/commands";
import { Button } from "../../shared/ui/button";
import { DiscordIcon } from "../../shared/ui/discord-icon";
import { ChoiceList } from "../controls/choice-list";
import { Switch } from "../controls/switch";
import { useSnapshot } from "../duties/snapshot-provider";
import type { AutoShift } from "../native/records";
import { presenceText } from "./presence-text";
import { PageHeader, SettingRow, SettingsSection } from "./settings-ui";

const AUTO_SHIFT: { value: AutoShift; label: string }[] = [
  { value: "off", label: "Do nothing" },
  { value: "ask", label: "Ask me" },
  { value: "automatic", label: "Handle it" },
];

export function GeneralPage() {
  const { snapshot, settings, patchBehaviour } = useSnapshot();
  const behaviour = settings.behaviour;
  return (
    <>
      <PageHeader title="General" />
      <SettingsSection title="Shifts">
        <SettingRow
          icon={<Timer />}
          title="When Roblox opens or closes"
          description="Start, pause or resume your shift with the game."
        >
          <ChoiceList
            label="When Roblox opens or closes"
            value={behaviour.autoShift}
            choices={AUTO_SHIFT}
            onChange={(autoShift) => void patchBehaviour({ autoShift })}
            className="w-[150px]"
          />
        </SettingRow>
      </SettingsSection>
      <SettingsSection title="Discord">
        <SettingRow
          icon={<DiscordIcon />}
          title="Show my activity"
          description="Your shift and server show on your Discord profile."
        >
          <Switch
            label="Show my activity on Discord"
            checked={behaviour.richPresence}
            onChange={(richPresence) => void patchBehaviour({ richPresence })}
          />
        </SettingRow>
        {behaviour.richPresence && (
          <>
            <SettingRow icon={<RefreshCw />} title="Discord connection" description={presenceText(snapshot?.presence)}>
              <Button
                variant="secondary"
                size="sm"
                onClick={() => void commands.refreshPresence().catch(() => undefined)}
              >
                Refresh
              </Button>
            </SettingRow>
            <SettingRow
              icon={<EyeOff />}
              title="Hide my server"
              description="Show that you're moderating without naming the server."
            >
              <Switch
                label="Hide my server"
                checked={behaviour.hideServer}
                onChange={(hideServer) => void patchBehaviour({ hideServer })}
              />
            </SettingRow>
          </>
        )}
      </SettingsSection>
      <SettingsSection title="Window">
        <SettingRow
          icon={<Minimize2 />}
          title="Minimize to tray"
          description="Closing the window keeps Tavrin running in the tray."
        >
          <Switch
            label="Minimize to tray"
            checked={behaviour.closeToTray}
            onChange={(closeToTray) => void patchBehaviour({ closeToTray })}
          />
        </SettingRow>
      </SettingsSection>
      <SettingsSection title="About">
        <SettingRow icon={<Cpu />} title="Recognition Models">
          <span className={snapshot?.recognizerReady ? "text-sm text-good" : "text-sm text-ink-3"}>
            {snapshot?.recognizerReady ? "Loaded" : "Loading"}
          </span>
        </SettingRow>
        <SettingRow icon={<Bug />} title="Debug log" description="Keep a full log on disk for support.">
          <Switch
            label="Debug log"
            checked={behaviour.debugLog}
            onChange={(debugLog) => void patchBehaviour({ debugLog })}
          />
        </SettingRow>
        <SettingRow icon={<Info />} title="Version">
          <span className="text-sm text-ink-2 tabular-nums">{snapshot?.version ?? ""}</span>
        </SettingRow>
      </SettingsSection>
    </>
  );
}
