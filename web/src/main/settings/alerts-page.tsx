import * as Slider from "@radix-ui/react-slider";
import { BellRing, Gavel, MonitorUp, Plus, Siren, Trash2, UserPlus, Users, Volume2 } from "lucide-react";
import { useState } from "react";
import { api } from "../../shared/api";
import type { NamedType } from "../../shared/api/records";
import { useRequest } from "../../shared/cache/use-request";
import { Button } from "../../shared/ui/button";
import { useAccount } from "../account/account-provider";
import { serverLabel } from "../account/servers";
import { ChoiceList } from "../controls/choice-list";
import { TextInput } from "../controls/field";
import { Switch } from "../controls/switch";
import { useSnapshot } from "../duties/snapshot-provider";
import { playChime, playDing } from "../duties/sounds";
import type { AlertKind, CustomAlert } from "../native/records";
import { alertProblem, alertTitle, alertValue, canAddAlert, makeAlertId, MAX_CUSTOM_ALERTS } from "./custom-alerts";
import { PageHeader, SettingRow, SettingsSection } from "./settings-ui";

const KINDS: { value: AlertKind; label: string }[] = [
  { value: "punishment", label: "A punishment" },
  { value: "join", label: "A player joins" },
];

function VolumeSlider({
  value,
  onChange,
  onRelease,
}: {
  value: number;
  onChange: (value: number) => void;
  onRelease: (value: number) => void;
}) {
  return (
    <Slider.Root
      value={[value]}
      min={0}
      max={100}
      step={5}
      onValueChange={([next]) => next !== undefined && onChange(next)}
      onValueCommit={([next]) => next !== undefined && onRelease(next)}
      className="relative flex h-5 w-[180px] touch-none items-center select-none"
    >
      <Slider.Track className="relative h-1 grow overflow-hidden rounded-control bg-control-hover">
        <Slider.Range className="absolute h-full rounded-control bg-ink" />
      </Slider.Track>
      <Slider.Thumb
        aria-label="Alert volume"
        className="block size-4 rounded-full bg-ink shadow-[0_1px_4px_#000a] outline-none focus-visible:ring-2 focus-visible:ring-focus"
      />
    </Slider.Root>
  );
}

function AddAlertRow({ alerts, onAdd }: { alerts: CustomAlert[]; onAdd: (alert: CustomAlert) => void }) {
  const { server } = useAccount();
  const guildId = server?.id ?? null;
  const [kind, setKind] = useState<AlertKind>("punishment");
  const [text, setText] = useState("");
  const [chosenType, setChosenType] = useState<string | null>(null);
  const types = useRequest<NamedType[]>(guildId ? `punishment-types:${guildId}` : null, () =>
    api.punishments.types(guildId ?? ""),
  );
  const typeNames = (types.data ?? []).map((type) => type.name);
  const type = chosenType && typeNames.includes(chosenType) ? chosenType : (typeNames[0] ?? "");
  const value = kind === "join" ? alertValue("join", text) : type;
  const problem = alertProblem(kind, value, guildId, alerts);
  const full = alerts.length >= MAX_CUSTOM_ALERTS;
  const allowed = canAddAlert(kind, value, guildId, alerts);

  const add = () => {
    if (!allowed || !server) return;
    onAdd({ id: makeAlertId(Date.now()), kind, value, enabled: true, guildId: server.id, server: serverLabel(server) });
    setText("");
  };

  const typesText = !guildId
    ? "Pick a server first."
    : types.error
      ? "Your server's punishment types didn't load."
      : types.data
        ? "Your server has no punishment types."
        : "Loading your server's punishment types…";

  return (
    <>
      <div className="flex flex-wrap items-center gap-2 px-4 py-3">
        <ChoiceList
          label="Alert me when"
          size="sm"
          value={kind}
          choices={KINDS}
          onChange={setKind}
          className="w-[160px]"
        />
        {kind === "join" ? (
          <TextInput
            value={text}
            maxLength={20}
            placeholder="Roblox username"
            aria-label="Roblox username"
            spellCheck={false}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") add();
            }}
            className="h-8 w-[190px] text-sm"
          />
        ) : typeNames.length > 0 ? (
          <ChoiceList
            label="Punishment type"
            size="sm"
            value={type}
            choices={typeNames.map((name) => ({ value: name, label: name }))}
            onChange={setChosenType}
            className="w-[160px]"
          />
        ) : (
          <span className="text-xs text-ink-3">{typesText}</span>
        )}
        <Button size="sm" className="ml-auto" disabled={!allowed} onClick={add}>
          <Plus size={14} aria-hidden /> Add
        </Button>
      </div>
      <p className="border-t-0 px-4 pb-3 text-xs">
        {full ? (
          <span className="text-warn">
            You have {MAX_CUSTOM_ALERTS} custom alerts, the most Tavrin keeps. Delete one to add another.
          </span>
        ) : problem ? (
          <span className="text-warn">{problem}</span>
        ) : server ? (
          <span className="text-ink-3">New alerts are for {serverLabel(server)}.</span>
        ) : null}
      </p>
    </>
  );
}

export function AlertsPage() {
  const { settings, patchBehaviour } = useSnapshot();
  const behaviour = settings.behaviour;
  const [volume, setVolume] = useState<number | null>(null);
  const shownVolume = volume ?? behaviour.dingVolume;
  const alerts = behaviour.alerts;
  const setAlerts = (next: CustomAlert[]) => void patchBehaviour({ alerts: next });

  return (
    <>
      <PageHeader title="Alerts" />
      <SettingsSection title="Alert me when">
        <SettingRow icon={<Siren />} title="Someone calls a moderator">
          <Switch
            label="Alert for mod calls"
            checked={behaviour.alertSounds}
            onChange={(alertSounds) => {
              if (alertSounds) playChime(behaviour.dingVolume);
              void patchBehaviour({ alertSounds });
            }}
          />
        </SettingRow>
        <SettingRow icon={<Gavel />} title="A punishment is logged">
          <Switch
            label="Alert for new punishments"
            checked={behaviour.dingPunishments}
            onChange={(dingPunishments) => {
              if (dingPunishments) playDing(behaviour.dingVolume);
              void patchBehaviour({ dingPunishments });
            }}
          />
        </SettingRow>
        <SettingRow icon={<Users />} title="Someone goes on shift">
          <Switch
            label="Alert when someone goes on shift"
            checked={behaviour.dingShifts}
            onChange={(dingShifts) => {
              if (dingShifts) playDing(behaviour.dingVolume);
              void patchBehaviour({ dingShifts });
            }}
          />
        </SettingRow>
      </SettingsSection>
      <SettingsSection title="Custom alerts">
        <AddAlertRow alerts={alerts} onAdd={(alert) => setAlerts([...alerts, alert])} />
        {alerts.map((alert) => {
          const title = alertTitle(alert);
          return (
            <SettingRow key={alert.id} icon={alert.kind === "join" ? <UserPlus /> : <BellRing />} title={title}>
              <Switch
                label={title}
                checked={alert.enabled}
                onChange={(enabled) =>
                  setAlerts(alerts.map((item) => (item.id === alert.id ? { ...item, enabled } : item)))
                }
              />
              <Button
                variant="ghost"
                size="icon-sm"
                aria-label={`Delete the ${title} alert`}
                title="Delete"
                onClick={() => setAlerts(alerts.filter((item) => item.id !== alert.id))}
              >
                <Trash2 size={14} aria-hidden />
              </Button>
            </SettingRow>
          );
        })}
      </SettingsSection>
      <SettingsSection title="How you're alerted">
        <SettingRow icon={<Volume2 />} title="Volume" description={`${shownVolume}%`}>
          <VolumeSlider
            value={shownVolume}
            onChange={(next) => {
              setVolume(next);
              void patchBehaviour({ dingVolume: next });
            }}
            onRelease={(next) => {
              setVolume(null);
              playDing(next);
            }}
          />
        </SettingRow>
        <SettingRow
          icon={<MonitorUp />}
          title="Desktop notifications"
          description="Alerts also show outside Tavrin while its window is in the background."
        >
          <Switch
            label="Desktop notifications"
            checked={behaviour.desktopNotifications}
            onChange={(desktopNotifications) => void patchBehaviour({ desktopNotifications })}
          />
        </SettingRow>
      </SettingsSection>
    </>
  );
}
