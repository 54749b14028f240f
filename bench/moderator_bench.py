"""Press to player card on the real program (the test build) under Xvfb with openbox: from
the capture shortcut's press (xdotool, its own start included) to the overlay's player
card painted, with verification on against the fake game-platform hosts on 127.0.0.1 and
warm caches (the first capture loads the models and fills the look-up caches; it is not
counted). "Painted" is the first timer turn after the animation frame in which the card's
name first stands in the page. Presses are 2.6 s apart, as the repeat guard allows.

    /usr/bin/python3 bench/moderator_bench.py        (SAMPLES=8 by default)
    CPUS=0,1 /usr/bin/python3 bench/moderator_bench.py   (the program on those processors only)
"""

import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from desktop_session import DesktopSession, Tavrin, default_binary, wait_until  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from moderator_world import NAME, Scene, route_player  # noqa: E402

SAMPLES = int(os.environ.get("SAMPLES", "8"))
CPUS = os.environ.get("CPUS")
SPACING_S = 2.6

# Every new player card: the wall-clock time after the frame that first shows it.
WATCH_CARDS = """
if (!window.__cardPainted) {
  window.__cardPainted = [];
  const isCard = (node) => node.nodeType === 1 &&
    (node.matches('[title="Copy username"]') || node.querySelector('[title="Copy username"]'));
  new MutationObserver((changes) => {
    if (!changes.some((change) => [...change.addedNodes].some(isCard))) return;
    requestAnimationFrame(() => setTimeout(() => window.__cardPainted.push(Date.now()), 0));
  }).observe(document.body, {subtree: true, childList: true});
  window.__stages = [];
  await window.__TAVRIN__.listen('lumiro://overlay-state',
                                 (event) => window.__stages.push([event.payload.stage, Date.now()]));
}
return true;
"""


def main():
    session = DesktopSession()
    network = scene = app = None
    try:
        network = FakeNetwork(os.path.join(session.root, "network"))
        route_player(network.platform)
        binary = default_binary()
        if CPUS:
            binary = os.path.join(session.root, "tavrin-on-cpus")
            with open(binary, "w") as f:
                f.write(f"#!/bin/sh\nexec taskset -c {CPUS} {default_binary()} \"$@\"\n")
            os.chmod(binary, 0o755)
        app = Tavrin(session, binary, network=network.file).start()
        app.wait_loaded("main")
        app.wait_loaded("overlay")
        scene = Scene(session)
        scene.show()
        x, y = scene.name_point
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=session.env, check=True)
        app.eval(WATCH_CARDS, "overlay")
        press_to_card, recognition, to_capturing, capturing_to_done, done_to_painted = [], [], [], [], []
        for sample in range(SAMPLES + 1):
            seen = len(app.eval("return window.__cardPainted;", "overlay"))
            started = time.monotonic()
            pressed_ms = time.time() * 1000
            subprocess.run(["xdotool", "key", "ctrl+shift+x"], env=session.env, check=True)
            painted = wait_until(lambda: (p := app.eval("return window.__cardPainted;", "overlay")) and
                                 len(p) > seen and p[seen], 30, step=0.005, what="the player card")
            state = app.invoke("overlay_state", label="overlay")["value"]
            if state.get("stage") != "done" or state["candidate"]["username"] != NAME or not state["user"]:
                raise RuntimeError(f"the capture did not find the verified player: {state}")
            if sample > 0:
                press_to_card.append(painted - pressed_ms)
                recognition.append(state["elapsedMs"])
                stages = app.eval("return window.__stages.splice(0);", "overlay")
                first = {name: at for name, at in reversed(stages)}
                to_capturing.append(first["capturing"] - pressed_ms)
                capturing_to_done.append(first["done"] - first["capturing"])
                done_to_painted.append(painted - first["done"])
            else:
                app.eval("window.__stages.splice(0); return true;", "overlay")
            subprocess.run(["xdotool", "key", "Escape"], env=session.env, check=True)
            wait_until(lambda: not app.geometry("overlay")["visible"], 10, what="the overlay to hide")
            time.sleep(max(0.0, SPACING_S - (time.monotonic() - started)))
        lookups = [r for r in network.platform.requests() if r["path"] == "/v1/usernames/users"]
        print(json.dumps({
            "samples": len(press_to_card),
            "cpus": CPUS or "all",
            "pressToCardMedianMs": round(statistics.median(press_to_card), 1),
            "pressToCardMinMs": round(min(press_to_card), 1),
            "pressToCardMaxMs": round(max(press_to_card), 1),
            "pressToCapturingStageMedianMs": round(statistics.median(to_capturing), 1),
            "capturingToDoneStageMedianMs": round(statistics.median(capturing_to_done), 1),
            "doneStageToCardPaintedMedianMs": round(statistics.median(done_to_painted), 1),
            "recognitionElapsedMedianMs": statistics.median(recognition),
            "nameLookupsSent": len(lookups),
        }))
    finally:
        for stop in (app and app.stop, scene and scene.close, network and network.stop, session.close):
            if stop:
                stop()


if __name__ == "__main__":
    main()
