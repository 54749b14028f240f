import { Apple, Copy, Globe, Monitor, Plus, Star, Trash2, TriangleAlert, Type, X } from "lucide-react";
import { useState, type ReactNode } from "react";
import { commands } from "../../shared/ipc/commands";
import { Button } from "../../shared/ui/button";
import { ChoiceList } from "../controls/choice-list";
import { useSnapshot } from "../duties/snapshot-provider";
import type { CaptureKeybind, GlobalAction, Platform } from "../native/records";
import { activeHere } from "./key-recorder";
import { KeyRecorder } from "./key-recorder-button";
import { PageHeader, SettingRow, SettingsSection } from "./settings-ui";

const PLATFORM_CHOICES: { value: Platform; label: string; disabled?: boolean }[] = [
  { value: "any", label: "Every computer" },
  { value: "windows", label: "Windows" },
  { value: "macos", label: "macOS (coming soon)", disabled: true },
];

const PLATFORM_NAMES: Record<Platform, string> = { any: "every computer", windows: "Windows", macos: "macOS" };

const PLATFORM_ICONS: Record<Platform, ReactNode> = { any: <Globe />, windows: <Monitor />, macos: <Apple /> };

const GLOBAL_ROWS: { action: GlobalAction; title: string; icon: ReactNode }[] = [
  { action: "closeOverlay", title: "Close Overlay", icon: <X /> },
  { action: "copyUsername", title: "Copy Username", icon: <Copy /> },
  { action: "copyRawText", title: "Copy Raw Text", icon: <Type /> },
];

function NameField({
  binding,
  position,
  onSave,
}: {
  binding: CaptureKeybind;
  position: number;
  onSave: (name: string) => void;
}) {
  const [text, setText] = useState(binding.name);
  const [was, setWas] = useState(binding.name);
  if (was !== binding.name) {
    setWas(binding.name);
    setText(binding.name);
  }
  const commit = () => {
    const trimmed = text.trim();
    if (trimmed !== binding.name) onSave(trimmed);
  };
  return (
    <input
      value={text}
      maxLength={40}
      aria-label="Shortcut name"
      title={text || undefined}
      placeholder={binding.isPrimary ? "Primary shortcut" : `Shortcut ${position}`}
      onChange={(event) => setText(event.target.value)}
      onBlur={commit}
      onKeyDown={(event) => {
        if (event.key === "Enter") event.currentTarget.blur();
        if (event.key === "Escape") {
          setText(binding.name);
          event.stopPropagation();
        }
      }}
      className="-ml-1.5 h-7 w-full max-w-[220px] truncate rounded-[8px] border border-transparent bg-transparent px-1.5 text-md text-ink outline-none placeholder:text-ink-3 hover:border-border focus:border-border-strong focus:bg-field-focus"
    />
  );
}

/**
 * The recorder and the two icon buttons of a row, each in a slot of its own width that is
 * kept when the button is absent, so the controls line up from row to row.
 */
function RowControls({ recorder, promote, remove }: { recorder: ReactNode; promote?: ReactNode; remove?: ReactNode }) {
  return (
    <>
      <span className="flex min-w-[170px] justify-end">{recorder}</span>
      <span className="flex size-8 shrink-0">{promote}</span>
      <span className="flex size-8 shrink-0">{remove}</span>
    </>
  );
}

export function KeybindsPage() {
  const { snapshot, conflict, changeKeybinds } = useSnapshot();
  const [adding, setAdding] = useState(false);
  const here = snapshot?.keybindPlatform ?? "any";
  const keybinds = snapshot?.keybinds ?? { capture: [], global: [] };
  const single = keybinds.capture.length <= 1;

  return (
    <>
      <PageHeader title="Keybinds" description="Shortcuts work even while Roblox has focus." />
      {conflict && (
        <p
          role="alert"
          className="mb-6 flex items-center gap-2 rounded-inner border border-warn-line bg-[var(--jx-warn-wash)] px-3.5 py-2.5 text-sm text-warn"
        >
          <TriangleAlert size={15} aria-hidden />
          That combination is already taken. Press a different one.
        </p>
      )}
      <SettingsSection
        title="Capture"
        action={
          <Button variant="ghost" size="xs" onClick={() => setAdding((open) => !open)} aria-expanded={adding}>
            <Plus size={13} aria-hidden /> Add
          </Button>
        }
      >
        {adding && (
          <SettingRow icon={<Plus />} title="New shortcut" description="Press a combination to save it.">
            <KeyRecorder
              combo=""
              name="New shortcut"
              placeholder="Press keys"
              autoStart
              onRecord={(combo) => {
                setAdding(false);
                void changeKeybinds("save", () => commands.saveCaptureKeybind(null, combo));
              }}
              onCancel={() => setAdding(false)}
            />
          </SettingRow>
        )}
        {keybinds.capture.map((binding, index) => {
          const name = binding.name || (binding.isPrimary ? "Primary shortcut" : `Shortcut ${index + 1}`);
          return (
            <SettingRow
              key={binding.id}
              icon={PLATFORM_ICONS[binding.platform]}
              title={
                <NameField
                  binding={binding}
                  position={index + 1}
                  onSave={(label) =>
                    void changeKeybinds("label", () =>
                      commands.labelCaptureKeybind(binding.id, label, binding.platform),
                    )
                  }
                />
              }
              description={
                <span className="flex flex-wrap items-center gap-x-2 gap-y-1">
                  {binding.isPrimary && (
                    <span className="inline-flex items-center gap-1 text-ink-2">
                      <Star size={11} aria-hidden className="fill-current" /> Primary
                    </span>
                  )}
                  {!activeHere(binding.platform, here) && (
                    <span className="text-warn">
                      Only on {PLATFORM_NAMES[binding.platform]}, so it's off on this computer.
                    </span>
                  )}
                </span>
              }
            >
              <ChoiceList
                label={`Where ${name} works`}
                size="sm"
                value={binding.platform}
                choices={PLATFORM_CHOICES}
                onChange={(platform) =>
                  void changeKeybinds("label", () => commands.labelCaptureKeybind(binding.id, binding.name, platform))
                }
                className="w-[150px]"
              />
              <RowControls
                recorder={
                  <KeyRecorder
                    combo={binding.combo}
                    name={name}
                    onRecord={(combo) =>
                      void changeKeybinds("save", () => commands.saveCaptureKeybind(binding.id, combo))
                    }
                  />
                }
                promote={
                  !binding.isPrimary && (
                    <Button
                      variant="ghost"
                      size="icon-sm"
                      aria-label={`Make ${name} primary`}
                      title="Make primary"
                      onClick={() => void changeKeybinds("promote", () => commands.promoteCaptureKeybind(binding.id))}
                    >
                      <Star size={14} aria-hidden />
                    </Button>
                  )
                }
                remove={
                  !single && (
                    <Button
                      variant="ghost"
                      size="icon-sm"
                      aria-label={`Delete ${name}`}
                      title="Delete"
                      onClick={() => void changeKeybinds("delete", () => commands.deleteCaptureKeybind(binding.id))}
                    >
                      <Trash2 size={14} aria-hidden />
                    </Button>
                  )
                }
              />
            </SettingRow>
          );
        })}
      </SettingsSection>
      <SettingsSection title="While the widget is open">
        {GLOBAL_ROWS.map((row) => {
          const combo = keybinds.global.find((binding) => binding.action === row.action)?.combo ?? "";
          return (
            <SettingRow key={row.action} icon={row.icon} title={row.title}>
              <RowControls
                recorder={
                  <KeyRecorder
                    combo={combo}
                    name={row.title}
                    onRecord={(next) => void changeKeybinds("save", () => commands.saveGlobalKeybind(row.action, next))}
                  />
                }
              />
            </SettingRow>
          );
        })}
      </SettingsSection>
    </>
  );
}
