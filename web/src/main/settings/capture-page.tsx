import { BadgeCheck, ClipboardCopy, History, ScanText } from "lucide-react";
import { Switch } from "../controls/switch";
import { useSnapshot } from "../duties/snapshot-provider";
import { PageHeader, SettingRow, SettingsSection } from "./settings-ui";

export function CapturePage() {
  const { settings, patchBehaviour } = useSnapshot();
  const behaviour = settings.behaviour;
  return (
    <>
      <PageHeader title="Capture" />
      <SettingsSection title="Tavrin">
        <SettingRow
          icon={<ScanText />}
          title="Read usernames with your capture key"
          description="Turn this off to use Tavrin as a mod panel only. Your capture keys and the overlay stop working until you turn it back on."
        >
          <Switch
            label="Read usernames with your capture key"
            checked={behaviour.captureEnabled}
            onChange={(captureEnabled) => void patchBehaviour({ captureEnabled })}
          />
        </SettingRow>
      </SettingsSection>
      {behaviour.captureEnabled && (
        <SettingsSection title="Recognition">
          <SettingRow
            icon={<BadgeCheck />}
            title="Verify with Roblox"
            description="Look the name up on Roblox and show the player's profile."
          >
            <Switch
              label="Verify with Roblox"
              checked={behaviour.verifyWithRoblox}
              onChange={(verifyWithRoblox) => void patchBehaviour({ verifyWithRoblox })}
            />
          </SettingRow>
          <SettingRow
            icon={<ClipboardCopy />}
            title="Copy on capture"
            description="Put the name on the clipboard as soon as it is read."
          >
            <Switch
              label="Copy on capture"
              checked={behaviour.copyOnDetect}
              onChange={(copyOnDetect) => void patchBehaviour({ copyOnDetect })}
            />
          </SettingRow>
          <SettingRow
            icon={<History />}
            title="Keep history"
            description="Remember the last 100 names you captured on this computer."
          >
            <Switch
              label="Keep history"
              checked={behaviour.keepHistory}
              onChange={(keepHistory) => void patchBehaviour({ keepHistory })}
            />
          </SettingRow>
        </SettingsSection>
      )}
    </>
  );
}
