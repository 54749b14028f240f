"""Times of captures on the running program, from the capture shortcut's key event:
- shown: the overlay window mapped on the X server (both ends on the server's clock);
- waiting painted: the overlay page's new card with "Capturing…"/"Analyzing…" on screen;
- done: the "done" (or "error") stage reaching the page;
- card painted: the player card on screen.
"Painted" is the first timer turn after the animation frame that first shows the element.
Nothing polls the program while a capture runs: the page notes its times and the
benchmark reads them once the capture is over. The program's processor time is summed
from just before each press to the end of its capture, by process and thread. With a
reference (a function that reads the region alone and returns its milliseconds), each
counted capture is followed, once the program is idle, by one reading alone: each
capture's reading and press to "done" are then also given as ratios to the reading alone
of the same minute."""

import statistics
import time

from process_times import ProcessTimes
from x_clock import XClock
from desktop_session import wait_until

WATCH_PAGE = """
if (!window.__bench) {
  const bench = window.__bench = {stages: [], cards: [], waiting: []};
  const has = (node, selector) => node.nodeType === 1 && (node.matches(selector) || node.querySelector(selector));
  const stamp = (list) => requestAnimationFrame(() => setTimeout(() => list.push(Date.now()), 0));
  new MutationObserver((changes) => {
    const added = changes.flatMap((change) => [...change.addedNodes]);
    if (added.some((node) => has(node, '[title="Copy username"]'))) stamp(bench.cards);
    if (added.some((node) => has(node, '[role="status"]'))) stamp(bench.waiting);
  }).observe(document.body, {subtree: true, childList: true});
  await window.__TAVRIN__.listen('lumiro://overlay-state', (event) =>
    bench.stages.push({stage: event.payload.stage, at: Date.now(), elapsedMs: event.payload.elapsedMs ?? null,
                       candidate: event.payload.candidate ?? null, user: event.payload.user ?? null}));
}
return true;
"""

READ_PAGE = ("const b = window.__bench;"
             " return {stages: b.stages.length, cards: b.cards.length, waiting: b.waiting.length};")
TAKE_PAGE = ("const b = window.__bench; const out = {stages: b.stages.splice(0), cards: b.cards.splice(0),"
             " waiting: b.waiting.splice(0)}; return out;")

CHORD = "ctrl+shift+x"


def _median(values):
    return round(statistics.median(values), 1) if values else None


class CaptureTimer:
    SPACING_S = 2.6  # press to press, as the repeat guard allows

    IDLE_BEFORE_REFERENCE_S = 0.3  # after the overlay hid, before the reading alone

    def __init__(self, session, app, spacing_s=SPACING_S, reference=None):
        self.session = session
        self.app = app
        self.spacing_s = spacing_s
        self.reference = reference
        self.clock = XClock(session.display)
        self.overlay = None
        self.samples = []
        self.times = None
        app.eval(WATCH_PAGE, "overlay")

    def close(self):
        self.clock.close()

    def _first_show(self):
        """The first capture: the overlay's X window exists only once it has been shown."""
        wait_until(lambda: self.app.geometry("overlay")["visible"], 30, what="the overlay")
        self.overlay = self.app.geometry("overlay")["xid"]
        self.clock.watch(self.overlay)

    def capture(self, counted=True, settle_s=1.0):
        """One press, the overlay shown and the capture's outcome painted, then Escape."""
        started = time.monotonic()
        self.app.eval(TAKE_PAGE, "overlay")
        before = ProcessTimes.read(self.app.process.pid)
        pressed = self.clock.press(CHORD)
        pressed_wall = time.time() * 1000
        if self.overlay is None:
            self._first_show()
            shown = None
        else:
            shown = self.clock.wait_mapped(self.overlay, 10) - pressed
        # Let the capture run undisturbed, then look at what the page noted.
        time.sleep(settle_s)
        wait_until(lambda: self.app.eval(READ_PAGE, "overlay")["cards"] > 0 or self._failed(), 60, step=0.1,
                   what="the outcome")
        after = ProcessTimes.read(self.app.process.pid)
        page = self.app.eval(TAKE_PAGE, "overlay")
        self.clock.press("Escape")
        self.clock.wait_mapped(self.overlay, 10, mapped=False)
        outcome = next((s for s in page["stages"] if s["stage"] in ("done", "error")), None)
        if counted:
            sample = {"shown": shown, "stage": outcome["stage"] if outcome else None}
            if outcome:
                sample["done"] = outcome["at"] - pressed_wall
                sample["elapsed"] = outcome["elapsedMs"]
                sample["candidate"] = (outcome["candidate"] or {}).get("username")
                sample["user"] = outcome["user"]
            if page["cards"]:
                sample["card"] = page["cards"][0] - pressed_wall
            if page["waiting"]:
                sample["waiting"] = page["waiting"][0] - pressed_wall
            self.samples.append(sample)
            spent = after - before
            self.times = spent if self.times is None else _add(self.times, spent)
            if self.reference:
                time.sleep(self.IDLE_BEFORE_REFERENCE_S)
                sample["readingAlone"] = self.reference()
        # A press right after the overlay hid is sometimes not seen: leave a moment.
        time.sleep(max(0.5, self.spacing_s - (time.monotonic() - started)))
        return outcome

    def _failed(self):
        stages = self.app.eval("return window.__bench.stages.map((s) => s.stage);", "overlay")
        return "error" in stages

    def figures(self):
        def column(name):
            return [s[name] for s in self.samples if s.get(name) is not None]

        def paired_ratio(name):
            ratios = [s[name] / s["readingAlone"] for s in self.samples
                      if s.get(name) is not None and s.get("readingAlone")]
            return round(statistics.median(ratios), 2) if ratios else None

        paired = {} if not column("readingAlone") else {
            "readingAloneSameMinuteMs": _median(column("readingAlone")),
            "ratioToReadingAloneSameMinute": {
                "recognition": paired_ratio("elapsed"),
                "pressToDone": paired_ratio("done"),
                "pressToCardPainted": paired_ratio("card"),
            },
        }
        return {
            "samples": len(self.samples),
            "pressToOverlayShownMs": _median(column("shown")),
            "pressToOverlayShownMaxMs": round(max(column("shown")), 1) if column("shown") else None,
            "pressToWaitingPaintedMs": _median(column("waiting")),
            "pressToDoneMs": _median(column("done")),
            "pressToCardPaintedMs": _median(column("card")),
            "pressToCardPaintedMaxMs": round(max(column("card")), 1) if column("card") else None,
            "recognitionElapsedMs": _median(column("elapsed")),
            **paired,
        }


def _add(a, b):
    total = dict(a.threads)
    for key, ns in b.threads.items():
        total[key] = total.get(key, 0) + ns
    return ProcessTimes(total)
