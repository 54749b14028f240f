// A picture of the screen with a spot for each place the overlay can show.

import { useState } from "react";
import { cn } from "../../shared/ui/cn";
import type { DisplayInfo, OverlayPosition } from "../native/records";
import { pickerScreen, POSITION_LABELS, POSITION_ORDER, spotBox } from "./position-picker-geometry";

export function PositionPicker({
  displays,
  value,
  onChange,
}: {
  displays: readonly DisplayInfo[];
  value: OverlayPosition;
  onChange: (position: OverlayPosition) => void;
}) {
  const screen = pickerScreen(displays);
  const [pointed, setPointed] = useState<OverlayPosition | null>(null);
  const move = (step: number) => {
    const index = POSITION_ORDER.indexOf(value);
    onChange(POSITION_ORDER[(index + step + POSITION_ORDER.length) % POSITION_ORDER.length]!);
  };
  return (
    <div className="p-4">
      <div
        role="radiogroup"
        aria-label="Overlay position"
        onKeyDown={(event) => {
          if (event.key === "ArrowRight" || event.key === "ArrowDown") move(1);
          else if (event.key === "ArrowLeft" || event.key === "ArrowUp") move(-1);
          else return;
          event.preventDefault();
        }}
        className="relative w-full overflow-hidden rounded-inner border border-border-strong bg-[radial-gradient(120%_90%_at_50%_0%,#1d1d1d_0%,#0b0b0b_70%)] shadow-[inset_0_1px_0_#ffffff0d]"
        style={{ aspectRatio: String(screen.ratio) }}
      >
        <div className="pointer-events-none absolute inset-x-0 bottom-0 h-[6%] border-t border-hairline bg-[#ffffff06]" />
        {POSITION_ORDER.map((position) => {
          const box = spotBox(position, screen);
          const chosen = position === value;
          return (
            <button
              key={position}
              type="button"
              role="radio"
              aria-checked={chosen}
              aria-label={POSITION_LABELS[position]}
              tabIndex={chosen ? 0 : -1}
              onClick={() => onChange(position)}
              onPointerEnter={() => setPointed(position)}
              onPointerLeave={() => setPointed(null)}
              onFocus={() => setPointed(position)}
              onBlur={() => setPointed(null)}
              className={cn(
                "absolute rounded-[6px] outline-none transition-colors duration-[var(--jx-fast)] focus-visible:ring-2 focus-visible:ring-focus",
                chosen
                  ? "border border-border-strong bg-surface-raised shadow-pop"
                  : "border border-dashed border-[#ffffff26] hover:border-focus hover:bg-surface-hover",
              )}
              style={{ left: `${box.left}%`, top: `${box.top}%`, width: `${box.width}%`, height: `${box.height}%` }}
            >
              {chosen && (
                <span className="absolute inset-0 flex items-center gap-[6%] px-[5%]">
                  <span className="aspect-square h-[58%] rounded-[4px] bg-control-hover" />
                  <span className="grid flex-1 gap-[10%]">
                    <span className="h-1.5 w-[70%] rounded-control bg-ink-2" />
                    <span className="h-1 w-[45%] rounded-control bg-ink-4" />
                  </span>
                </span>
              )}
            </button>
          );
        })}
      </div>
      <div className="mt-3 flex items-center justify-between text-sm">
        <span className="font-medium text-ink">{POSITION_LABELS[pointed ?? value]}</span>
        <span className="text-xs text-ink-3 tabular-nums">
          Your {screen.width} × {screen.height} screen
        </span>
      </div>
    </div>
  );
}
