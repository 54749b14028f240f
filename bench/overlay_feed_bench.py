"""Whether the overlay's web process keeps growing card after card, without waiting for a
thousand real captures: one real capture shows the overlay, then the capture stages of
CARDS more cards (capturing, analyzing, done) are sent to the real overlay page through
the native side's own event path (the test control's "emit"), each card painted (two
animation frames) before the next. Every EVERY cards it prints the
USS, PSS and anonymous memory of each process (the growth is counted in anonymous memory,
which other programs on the machine do not move), the page's element count and, with NAMES=distinct, a name of
its own per card (a long shift meets many players) instead of the same three names.

    /usr/bin/python3 bench/overlay_feed_bench.py [program]
    CPUS=0,1 CARDS=1000 EVERY=100 NAMES=distinct /usr/bin/python3 bench/overlay_feed_bench.py
Asserts nothing.
"""

import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from bench_support import CPUS, load, pinned_binary  # noqa: E402
from desktop_session import DesktopSession, Tavrin, default_binary, sample_settings, wait_until  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from name_picture import show_name  # noqa: E402
from process_memory import ProcessMemory  # noqa: E402

CARDS = int(os.environ.get("CARDS", "1000"))
EVERY = int(os.environ.get("EVERY", "100"))
NAMES = os.environ.get("NAMES", "same")
SETTINGS = sample_settings(onlyOverRoblox=False)

# Waits until the page has painted what it was sent (two animation frames) and says how many
# elements it holds.
PAINTED_PAGE = """
const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
await frame();
await frame();
return document.getElementsByTagName("*").length;
"""


def send_card(app, number, name):
    """One capture's stages, sent through the native side as a capture sends them."""
    def send(payload):
        app.call({"op": "emit", "label": "overlay", "event": "lumiro://overlay-state", "payload": payload})
    send({"stage": "capturing"})
    send({"stage": "analyzing"})
    send({"stage": "done", "candidate": {"username": name, "raw": name, "score": 0.99, "centreDistance": 3},
          "alternates": [], "user": None, "elapsedMs": 100 + number % 89, "lookup": "off"})
    return app.eval(PAINTED_PAGE, "overlay")


def names_for(first, count):
    if NAMES == "distinct":
        return [f"Player_{n:05d}" for n in range(first, first + count)]
    return [("Officer_Kay", "PlayerOne_23", "Medic_Lou")[n % 3] for n in range(first, first + count)]


def reading(memory, cards, elements):
    return {"cards": cards, "elements": elements, "ussMb": memory.total("ussMb"), "pssMb": memory.total("pssMb"),
            "anonMb": memory.total("anonMb"),
            "byProcess": {f"{p['name']} [{p['pid']}]": {"ussMb": p["ussMb"], "pssMb": p["pssMb"], "anonMb": p["anonMb"]}
                          for p in memory.processes if p["ussMb"] >= 1}}


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else default_binary()
    session = DesktopSession()
    network = None
    cleanups = []
    try:
        network = FakeNetwork(os.path.join(session.root, "network"))
        app = Tavrin(session, pinned_binary(session.root, binary), settings=SETTINGS, network=network.file).start()
        cleanups.append(app.stop)
        for label in ("main", "overlay", "panel"):
            app.wait_loaded(label, timeout=60)
        x, y = show_name(session, "RedFox99", cleanups.append)
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=session.env, check=True)
        subprocess.run(["xdotool", "key", "ctrl+shift+x"], env=session.env, check=True)
        wait_until(lambda: app.geometry("overlay")["visible"], 30, what="the overlay")
        wait_until(lambda: (app.invoke("overlay_state", label="overlay")["value"] or {}).get("stage") == "done", 60,
                   what="the real capture")
        load_before = load()
        started = time.monotonic()
        readings = [reading(ProcessMemory.read(app.process.pid), 0, app.eval(PAINTED_PAGE, "overlay"))]
        for sent, name in enumerate(names_for(0, CARDS), start=1):
            elements = send_card(app, sent, name)
            if sent % EVERY == 0 or sent == CARDS:
                readings.append(reading(ProcessMemory.read(app.process.pid), sent, elements))
                print(f"{sent} cards: USS {readings[-1]['ussMb']} MB, PSS {readings[-1]['pssMb']} MB, "
                      f"anonymous {readings[-1]['anonMb']} MB, "
                      f"{elements} elements", file=sys.stderr, flush=True)
        first, last = readings[1] if len(readings) > 2 else readings[0], readings[-1]
        grown = round(last["anonMb"] - first["anonMb"], 1)
        print(json.dumps({
            "program": binary, "cpus": CPUS or "all", "load": {"before": load_before, "after": load()},
            "names": NAMES, "cards": CARDS, "seconds": round(time.monotonic() - started),
            "anonymousGrowthMb": {"fromCard": first["cards"], "toCard": last["cards"], "total": grown,
                            "perCardKb": round(grown * 1024 / max(1, last["cards"] - first["cards"]), 1)},
            "readings": readings,
        }, indent=2))
    finally:
        for cleanup in reversed(cleanups):
            try:
                cleanup()
            except Exception:
                pass
        if network:
            network.stop()
        session.close()


if __name__ == "__main__":
    main()
