// A shortcut shown as key caps; a click records a new one from the next key press.

import { useEffect, useRef, useState } from "react";
import { commands } from "../../shared/ipc/commands";
import { cn } from "../../shared/ui/cn";
import { subscribeWindowFocus, windowFocused } from "../duties/window-focus";
import { comboCaps, heldModifiers, recordKey } from "./key-recorder";
import { KeyCap } from "./key-caps";

const ignore = () => undefined;
const isApple = () => /Mac|iPhone|iPad/i.test(navigator.userAgent);

export function KeyRecorder({
  combo,
  name,
  placeholder = "Set shortcut",
  autoStart = false,
  onRecord,
  onCancel,
}: {
  combo: string;
  name: string;
  placeholder?: string;
  autoStart?: boolean;
  onRecord: (combo: string) => void;
  onCancel?: () => void;
}) {
  const [recording, setRecording] = useState(autoStart);
  const [held, setHeld] = useState<string[]>([]);
  const button = useRef<HTMLButtonElement>(null);
  const apple = isApple();
  const latest = useRef({ onRecord, onCancel });
  latest.current = { onRecord, onCancel };

  useEffect(() => {
    if (autoStart) button.current?.focus();
  }, [autoStart]);

  useEffect(() => {
    if (!recording) return;
    // Tavrin's own shortcuts would take their keys before the page hears them.
    void commands.pauseShortcuts(true).catch(ignore);
    const stop = (cancelled: boolean) => {
      setRecording(false);
      setHeld([]);
      if (cancelled) latest.current.onCancel?.();
    };
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      if (event.type === "keyup") {
        setHeld(heldModifiers(event, apple));
        return;
      }
      const result = recordKey(event, apple);
      if (result.kind === "cancel") stop(true);
      else if (result.kind === "combo") {
        stop(false);
        latest.current.onRecord(result.combo);
      } else setHeld(heldModifiers(event, apple));
    };
    const unsubscribe = subscribeWindowFocus(() => {
      if (!windowFocused()) stop(true);
    });
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("keyup", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("keyup", onKey, true);
      unsubscribe();
      void commands.pauseShortcuts(false).catch(ignore);
    };
  }, [recording, apple]);

  const caps = combo ? comboCaps(combo, apple) : [];
  return (
    <button
      ref={button}
      type="button"
      aria-label={`Change keybind for ${name}`}
      aria-pressed={recording}
      onClick={() => {
        if (recording) {
          setRecording(false);
          setHeld([]);
          onCancel?.();
        } else setRecording(true);
      }}
      onBlur={() => {
        if (recording) {
          setRecording(false);
          setHeld([]);
          onCancel?.();
        }
      }}
      className={cn(
        "group inline-flex h-8 min-w-[96px] items-center justify-center gap-1 rounded-control border border-transparent px-1 outline-none transition-all duration-[var(--jx-fast)] hover:bg-surface-hover focus-visible:ring-2 focus-visible:ring-focus",
        recording && "bg-surface-active px-3 shadow-[inset_0_0_0_1px_var(--jx-border-strong)]",
      )}
    >
      {recording ? (
        held.length === 0 ? (
          <span className="text-xs text-ink-2">Press keys</span>
        ) : (
          <>
            {comboCaps(held.join("+"), apple).map((cap, index) => (
              <KeyCap key={`${cap}-${index}`} text={cap} />
            ))}
            <KeyCap text="?" dashed />
          </>
        )
      ) : caps.length ? (
        caps.map((cap, index) => <KeyCap key={`${cap}-${index}`} text={cap} />)
      ) : (
        <span className="text-xs text-ink-3">{placeholder}</span>
      )}
    </button>
  );
}
