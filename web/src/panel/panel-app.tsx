import { LayoutGrid, Power } from "lucide-react";
import { motion, useReducedMotion } from "motion/react";
import { useEffect, useRef, type ReactNode } from "react";
import { commands } from "../shared/ipc/commands";
import { blurs, springs } from "../shared/motion/tokens";
import { useAnimatedHeight } from "./use-animated-height";

const ignore = () => undefined;
const reportHeight = (height: number) => void commands.resizePanel(height).catch(ignore);

function openTavrin() {
  // Both go out at once, in this order: the panel hides while the main window comes up.
  void commands.hidePanel().catch(ignore);
  void commands.showMain().catch(ignore);
}

function MenuItem({ icon, label, onSelect }: { icon: ReactNode; label: string; onSelect: () => void }) {
  return (
    <button
      type="button"
      role="menuitem"
      onClick={onSelect}
      className="flex h-7 w-full items-center gap-2 rounded-lg px-2 text-left text-[12.5px] tracking-[-0.006em] text-ink outline-none transition-colors duration-[var(--jx-fast)] ease-jx hover:bg-surface-hover focus-visible:ring-2 focus-visible:ring-focus focus-visible:ring-inset active:bg-surface-active [&>svg]:size-3.5 [&>svg]:shrink-0 [&>svg]:text-white/55"
    >
      {icon}
      {label}
    </button>
  );
}

export function PanelApp() {
  const content = useRef<HTMLDivElement>(null);
  const height = useAnimatedHeight(content, reportHeight);
  const reduced = useReducedMotion() === true;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") void commands.hidePanel().catch(ignore);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  return (
    <div className="p-2.5">
      <motion.nav
        aria-label="Tavrin"
        initial={{ opacity: 0, y: 10, scale: 0.97, filter: reduced ? blurs.none : blurs.soft }}
        animate={{ opacity: 1, y: 0, scale: 1, filter: blurs.none }}
        transition={springs.smooth}
        style={{ height }}
        className="relative overflow-hidden rounded-inner bg-popover after:pointer-events-none after:absolute after:inset-0 after:rounded-[inherit] after:shadow-[inset_0_0_0_1px_var(--jx-border)] after:content-['']"
      >
        <div ref={content} role="menu" className="flex flex-col p-1.5">
          <MenuItem icon={<LayoutGrid aria-hidden />} label="Open Tavrin" onSelect={openTavrin} />
          <MenuItem icon={<Power aria-hidden />} label="Quit" onSelect={() => void commands.quitApp().catch(ignore)} />
        </div>
      </motion.nav>
    </div>
  );
}
