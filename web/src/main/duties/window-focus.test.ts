import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The module listens on the page's window and document: stand-ins with the parts it reads.
class FakeDocument extends EventTarget {
  visibilityState: DocumentVisibilityState = "visible";
  focus = true;
  hasFocus() {
    return this.focus;
  }
}

describe("main window focus", () => {
  let document: FakeDocument;

  beforeEach(() => {
    vi.resetModules();
    vi.useFakeTimers();
    document = new FakeDocument();
    vi.stubGlobal("document", document);
    vi.stubGlobal("window", new EventTarget());
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  function change(visibility: DocumentVisibilityState, hasFocus: boolean) {
    document.visibilityState = visibility;
    document.focus = hasFocus;
    document.dispatchEvent(new Event("visibilitychange"));
  }

  /** A poll every 2 s while focused, wired as the page's focus-aware intervals are. */
  async function poller() {
    const { windowFocused, subscribeWindowFocus } = await import("./window-focus");
    const { FocusInterval } = await import("./focus-interval");
    const poll = vi.fn();
    const interval = new FocusInterval(poll, 2000, {
      setInterval: (run, ms) => setInterval(run, ms),
      clearInterval: (timer) => clearInterval(timer as number),
    });
    interval.start(windowFocused());
    subscribeWindowFocus(() => interval.focusChanged(windowFocused()));
    return { poll, windowFocused };
  }

  it.each([
    {
      case: "hidden while the document still says it has the focus",
      visibility: "hidden",
      hasFocus: true,
      want: false,
    },
    { case: "hidden after losing it", visibility: "hidden", hasFocus: false, want: false },
    { case: "shown again with the focus", visibility: "visible", hasFocus: true, want: true },
    { case: "shown again without it", visibility: "visible", hasFocus: false, want: false },
  ] as const)("a visibility change settles it: $case", async ({ visibility, hasFocus, want }) => {
    const { windowFocused } = await poller();
    change("hidden", false);
    change(visibility, hasFocus);
    expect(windowFocused()).toBe(want);
  });

  it("a window hidden to the tray stops the polling", async () => {
    const { poll } = await poller();
    vi.advanceTimersByTime(4000);
    expect(poll).toHaveBeenCalledTimes(3);
    change("hidden", true);
    vi.advanceTimersByTime(60_000);
    expect(poll).toHaveBeenCalledTimes(3);
  });

  it("a window that went to the tray before anything listened is not polled", async () => {
    await import("./window-focus");
    change("hidden", false);
    const { poll, windowFocused } = await poller();
    vi.advanceTimersByTime(60_000);
    expect(windowFocused()).toBe(false);
    expect(poll).toHaveBeenCalledTimes(1);
  });
});
