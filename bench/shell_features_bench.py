"""Capture shortcut latency on the real program under Xvfb with openbox: from the key
press (xdotool, its own start included) to the overlay shown with the "capturing" stage,
and to the "done" stage on a three-line picture with verification off (no network).
Prints the median and the spread of each. Presses are 0.8 s apart and at most 8 per
20 s, as the repeat guard allows."""

import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from desktop_session import DesktopSession, Tavrin, wait_until  # noqa: E402
from shell_features_e2e import SETTINGS  # noqa: E402

BINARY = os.environ.get("TAVRIN_BINARY", "build/src/tavrin_under_test")
SAMPLES = int(os.environ.get("SAMPLES", "8"))


def main():
    session = DesktopSession()
    app = None
    try:
        picture = os.path.join(session.root, "three-lines.png")
        subprocess.run(["/usr/bin/convert", "-size", "300x100", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "18",
                        "-fill", "black", "-annotate", "+20+28", "Officer_Kay", "-annotate", "+20+56", "PlayerOne_23",
                        "-annotate", "+20+84", "Medic_Lou", picture], check=True, timeout=30)
        viewer = subprocess.Popen(["/usr/bin/display", "-geometry", "+1500+100", "-title", "--", picture],
                                  env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        app = Tavrin(session, BINARY, settings=SETTINGS).start()
        app.wait_loaded("main")
        app.wait_loaded("overlay")
        wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "^--$"], env=session.env,
                                          capture_output=True, text=True).stdout.strip(), 20, what="the picture")
        subprocess.run(["xdotool", "mousemove", "1600", "172"], env=session.env, check=True)
        # The picture stands clear of the main window. The first capture loads the models;
        # it is not counted.
        shown, done, recognised = [], [], []
        for sample in range(SAMPLES + 1):
            start = time.perf_counter()
            subprocess.run(["xdotool", "key", "ctrl+shift+x"], env=session.env, check=True)
            wait_until(lambda: app.geometry("overlay")["visible"] and
                       (app.invoke("overlay_state", label="overlay")["value"] or {}).get("stage") in
                       ("capturing", "analyzing", "done", "error"), 10, step=0.001, what="the overlay")
            t_shown = time.perf_counter() - start
            state = wait_until(lambda: (s := app.invoke("overlay_state", label="overlay")["value"]) and
                               s["stage"] in ("done", "error") and s, 60, step=0.002, what="the result")
            t_done = time.perf_counter() - start
            if sample > 0:
                shown.append(t_shown * 1000)
                done.append(t_done * 1000)
                if state["stage"] == "done":
                    recognised.append(state["elapsedMs"])
            subprocess.run(["xdotool", "key", "Escape"], env=session.env, check=True)
            wait_until(lambda: not app.geometry("overlay")["visible"], 10, what="the overlay to hide")
            time.sleep(max(0.0, 2.6 - (time.perf_counter() - start)))
        report = {
            "samples": len(shown),
            "press_to_overlay_shown_ms": {"median": statistics.median(shown), "min": min(shown), "max": max(shown)},
            "press_to_done_ms": {"median": statistics.median(done), "min": min(done), "max": max(done)},
            "recognition_elapsed_ms_median": statistics.median(recognised) if recognised else None,
            "read": state.get("candidate", {}).get("username"),
        }
        print(json.dumps(report, indent=2))
    finally:
        if app:
            app.stop()
        viewer.terminate()
        session.close()


if __name__ == "__main__":
    main()
