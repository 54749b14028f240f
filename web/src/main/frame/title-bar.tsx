import { Copy, Minus, Square, X } from "lucide-react";
import { useState, type MouseEvent, type ReactNode } from "react";
import { currentWindow } from "../../shared/bridge/platform";
import { useSubscription } from "../../shared/bridge/use-subscription";
import { cn } from "../../shared/ui/cn";
import { Logo } from "../../shared/ui/logo";

const INTERACTIVE = "button, a, input, select, textarea, [role='radio'], [role='menu'], [data-no-drag]";

function onDragArea(event: MouseEvent): boolean {
  return !(event.target instanceof Element && event.target.closest(INTERACTIVE));
}

function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useSubscription(() => {
    const read = () => void currentWindow.isMaximized().then(setMaximized, () => undefined);
    read();
    return currentWindow.onResized(read);
  }, []);
  return maximized;
}

function WindowButton({
  label,
  onClick,
  children,
  danger,
}: {
  label: string;
  onClick: () => void;
  children: ReactNode;
  danger?: boolean;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className={cn(
        "grid h-full w-12 place-items-center text-ink-3 transition-colors duration-[var(--jx-fast)] hover:bg-surface-hover hover:text-ink",
        danger && "hover:bg-[#c42b1c] hover:text-white",
      )}
    >
      {children}
    </button>
  );
}

/** The window's own title bar: drag area, logo and name, the screen's content, window buttons. */
export function TitleBar({ bare = false, children }: { bare?: boolean; children?: ReactNode }) {
  const maximized = useMaximized();
  const ignore = () => undefined;
  return (
    <header
      className="relative z-[var(--jx-z-sticky)] flex h-[var(--jx-title-bar)] shrink-0 items-center"
      onMouseDown={(event) => {
        if (event.button === 0 && event.detail === 1 && onDragArea(event))
          void currentWindow.startDragging().catch(ignore);
      }}
      onDoubleClick={(event) => {
        if (onDragArea(event)) void currentWindow.toggleMaximize().catch(ignore);
      }}
    >
      <div className="flex min-w-0 flex-1 items-center gap-3 pl-4">
        {!bare && (
          <>
            <Logo size={22} />
            <span className="font-heading text-md text-ink">Tavrin</span>
          </>
        )}
        {children}
      </div>
      <div className="flex h-full items-stretch">
        <WindowButton label="Minimize" onClick={() => void currentWindow.minimize().catch(ignore)}>
          <Minus size={15} aria-hidden />
        </WindowButton>
        <WindowButton
          label={maximized ? "Restore" : "Maximize"}
          onClick={() => void currentWindow.toggleMaximize().catch(ignore)}
        >
          {maximized ? <Copy size={12} aria-hidden /> : <Square size={12} aria-hidden />}
        </WindowButton>
        <WindowButton label="Close" danger onClick={() => void currentWindow.close().catch(ignore)}>
          <X size={16} aria-hidden />
        </WindowButton>
      </div>
    </header>
  );
}
