import { Clock, Gamepad2 } from "lucide-react";
import { ChoiceList } from "../controls/choice-list";
import { Switch } from "../controls/switch";
import { useSnapshot } from "../duties/snapshot-provider";
import { PositionPicker } from "./position-picker";
import { PageHeader, SettingRow, SettingsSection } from "./settings-ui";

const HIDE_AFTER = [
  { value: "0", label: "Never" },
  { value: "3000", label: "3 seconds" },
  { value: "6000", label: "6 seconds" },
  { value: "10000", label: "10 seconds" },
  { value: "30000", label: "30 seconds" },
];

export function OverlayPage() {
  const { snapshot, settings, patchBehaviour } = useSnapshot();
  const behaviour = settings.behaviour;
  const hideAfter = HIDE_AFTER.some((choice) => choice.value === String(behaviour.dismissAfterMs))
    ? String(behaviour.dismissAfterMs)
    : HIDE_AFTER[0]!.value;
  return (
    <>
      <PageHeader title="Overlay" />
      <SettingsSection title="Position">
        <PositionPicker
          displays={snapshot?.displays ?? []}
          value={behaviour.overlayPosition}
          onChange={(overlayPosition) => void patchBehaviour({ overlayPosition })}
        />
      </SettingsSection>
      <SettingsSection title="Behaviour">
        <SettingRow
          icon={<Gamepad2 />}
          title="Only over Roblox"
          description="Hide the result while another app is in front of the game."
        >
          <Switch
            label="Only over Roblox"
            checked={behaviour.onlyOverRoblox}
            onChange={(onlyOverRoblox) => void patchBehaviour({ onlyOverRoblox })}
          />
        </SettingRow>
        <SettingRow icon={<Clock />} title="Hide result after">
          <ChoiceList
            label="Hide result after"
            value={hideAfter}
            choices={HIDE_AFTER}
            onChange={(value) => void patchBehaviour({ dismissAfterMs: Number(value) })}
            className="w-[140px]"
          />
        </SettingRow>
      </SettingsSection>
    </>
  );
}
