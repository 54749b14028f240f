import { AnimatePresence, motion } from "motion/react";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { springs } from "../../shared/motion/tokens";
import { addToInbox } from "./inbox-store";
import { ToastCard } from "./toast-card";
import { EXPANDED_HEADER_PX, layoutStack } from "./toast-layout";
import { ToastStore, VISIBLE_COLLAPSED, VISIBLE_EXPANDED, type ToastRequest } from "./toast-store";
import { displayText } from "../../shared/format/display-text";

type ShowToast = (request: ToastRequest) => void;

const ToastContext = createContext<ShowToast | null>(null);

const browserClock = {
  now: () => Date.now(),
  setTimeout: (run: () => void, ms: number) => window.setTimeout(run, ms),
  clearTimeout: (timer: unknown) => window.clearTimeout(timer as number),
};

export function useToast(): ShowToast {
  const show = useContext(ToastContext);
  if (!show) throw new Error("useToast must be used inside ToastHost");
  return show;
}

/** A toast's texts hold names from outside: none of them may turn the rest of a line around. */
function withDisplayTexts(request: ToastRequest): ToastRequest {
  const shown: ToastRequest = { ...request, title: displayText(request.title) };
  for (const field of ["meta", "body", "source"] as const) {
    const text = request[field];
    if (text !== undefined) shown[field] = displayText(text);
  }
  return shown;
}

/** The toast stack at the bottom of the main window, and `showToast` for the screens inside it. */
export function ToastHost({ children }: { children: ReactNode }) {
  const [store] = useState(() => new ToastStore(browserClock));
  const state = useSyncExternalStore(
    (listener) => store.subscribe(listener),
    () => store.state(),
  );
  const [heights, setHeights] = useState<Record<number, number>>({});

  const showToast = useCallback<ShowToast>(
    (request) => {
      const shown = withDisplayTexts(request);
      addToInbox(shown);
      store.show(shown);
    },
    [store],
  );

  useEffect(() => {
    if (import.meta.env.DEV || __TAVRIN_PAGETEST__)
      (window as unknown as { __tavrinShowToast?: ShowToast }).__tavrinShowToast = showToast;
  }, [showToast]);

  const { toasts, expanded } = state;
  const layout = useMemo(
    () =>
      layoutStack(
        toasts.map((toast) => heights[toast.id]),
        expanded,
        VISIBLE_COLLAPSED,
        VISIBLE_EXPANDED,
      ),
    [toasts, heights, expanded],
  );
  const shownCount = Math.min(toasts.length, VISIBLE_EXPANDED);

  return (
    <ToastContext.Provider value={showToast}>
      {children}
      <section
        aria-label="Notifications"
        aria-live="polite"
        className="fixed bottom-5 left-1/2 z-[var(--jx-z-toast)] w-[var(--jx-toast-width)] -translate-x-1/2"
        style={{ height: layout.height, transition: "height var(--jx-medium) var(--jx-ease)" }}
        onPointerEnter={() => store.pointerEntered()}
        onPointerLeave={() => store.pointerLeft()}
      >
        {expanded && toasts.length > 1 && (
          <div
            className="absolute inset-x-0 top-0 flex items-center justify-between rounded-inner border border-border bg-popover pr-1 pl-3 shadow-pop"
            style={{ height: EXPANDED_HEADER_PX - 8 }}
          >
            <span className="text-xs font-medium text-ink-3">
              {toasts.length > shownCount
                ? `Newest ${shownCount} of ${toasts.length}`
                : `${toasts.length} notifications`}
            </span>
            <button
              type="button"
              className="rounded-control px-2.5 py-1 text-xs font-medium text-ink-2 hover:bg-surface-hover hover:text-ink"
              onClick={() => store.clear()}
            >
              Clear all
            </button>
          </div>
        )}
        <ol className="absolute inset-x-0 bottom-0">
          <AnimatePresence initial={false}>
            {toasts.map((toast, index) => {
              const placement = layout.placements[index];
              if (!placement) return null;
              return (
                <motion.li
                  key={toast.id}
                  className="absolute inset-x-0 bottom-0 origin-top overflow-hidden rounded-inner"
                  style={{
                    zIndex: toasts.length - index,
                    pointerEvents: placement.visible ? "auto" : "none",
                    height: placement.clipHeight ?? "auto",
                  }}
                  initial={{ opacity: 0, y: 20, scale: 0.96 }}
                  animate={{ opacity: placement.visible ? 1 : 0, y: -placement.bottom, scale: placement.scale }}
                  exit={{ opacity: 0, scale: 0.96, transition: { duration: 0.16 } }}
                  transition={springs.snappy}
                >
                  <MeasuredToast
                    onHeight={(height) =>
                      setHeights((previous) =>
                        previous[toast.id] === height ? previous : { ...previous, [toast.id]: height },
                      )
                    }
                  >
                    <ToastCard
                      toast={toast}
                      contentHidden={placement.contentHidden}
                      onDismiss={() => store.dismiss(toast.id)}
                    />
                  </MeasuredToast>
                </motion.li>
              );
            })}
          </AnimatePresence>
        </ol>
      </section>
    </ToastContext.Provider>
  );
}

function MeasuredToast({ children, onHeight }: { children: ReactNode; onHeight: (height: number) => void }) {
  const [element, setElement] = useState<HTMLDivElement | null>(null);
  const report = useRef(onHeight);
  report.current = onHeight;
  useEffect(() => {
    if (!element) return;
    const observer = new ResizeObserver(() => report.current(element.offsetHeight));
    observer.observe(element);
    report.current(element.offsetHeight);
    return () => observer.disconnect();
  }, [element]);
  return <div ref={setElement}>{children}</div>;
}
