"""Press to player card on the real program (the test build) under Xvfb with openbox: from
the capture shortcut's key event (on the X server's clock, pressed through XTEST by the
benchmark itself) to the overlay's player card painted, with verification on against the
fake game-platform hosts on 127.0.0.1 and warm caches (the first capture loads the models
and fills the look-up caches, the second still warms the runtime; neither is counted). Each
figure comes with its ratio to the reading alone (build/bench/read_names on the same pixels
and processors, measured in the same run: back to back, as far apart as the presses, and
once right after each capture, paired with it), and the program's processor time per
capture by process and thread. Presses are 2.6 s apart, as the repeat guard allows.

    /usr/bin/python3 bench/moderator_bench.py            (SAMPLES=8 by default)
    CPUS=0,1 /usr/bin/python3 bench/moderator_bench.py   (program and reading on those processors)
    COMPOSITING=on|off ...                                 (force the pages' compositing either way)
"""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from bench_support import CPUS, CaptureReferences, ReadingOnRequest, grab_region, load, pinned_binary  # noqa: E402
from capture_timing import CaptureTimer  # noqa: E402
from desktop_session import DesktopSession, Tavrin, default_binary  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from moderator_world import NAME, Scene, route_player  # noqa: E402
from process_times import format_profile, profile_json  # noqa: E402

SAMPLES = int(os.environ.get("SAMPLES", "8"))
COMPOSITING = os.environ.get("COMPOSITING")


def main():
    session = DesktopSession()
    network = scene = app = timer = same_minute = None
    try:
        network = FakeNetwork(os.path.join(session.root, "network"))
        route_player(network.platform)
        scene = Scene(session)
        scene.show()
        x, y = scene.name_point
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=session.env, check=True)
        region = grab_region(session.env, x, y, session.root)
        references = CaptureReferences(region, SAMPLES, CaptureTimer.SPACING_S).run()
        same_minute = ReadingOnRequest(region, SAMPLES)
        load_before = load()

        app = Tavrin(session, pinned_binary(session.root, default_binary()), network=network.file)
        if COMPOSITING:
            app.env["TAVRIN_TEST_COMPOSITING"] = COMPOSITING
        app.start()
        app.wait_loaded("main")
        app.wait_loaded("overlay")
        # The main window opened over the scene: bring the scene to the front again.
        scene_window = subprocess.run(["xdotool", "search", "--name", "^scene$"], env=session.env,
                                      capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", scene_window], env=session.env, capture_output=True,
                       timeout=10)
        timer = CaptureTimer(session, app, reference=same_minute.read)
        for _ in range(2):
            timer.capture(counted=False)
        for _ in range(SAMPLES):
            timer.capture()
        lookups = [r for r in network.platform.requests() if r["path"] == "/v1/usernames/users"]
        for sample in timer.samples:
            if sample.get("stage") != "done" or sample.get("candidate") != NAME or not sample.get("user"):
                raise RuntimeError(f"a capture did not find the verified player: {sample}")
        app.stop()
        app = None
        references.run()

        figures = timer.figures()
        print(json.dumps({
            "cpus": CPUS or "all",
            "compositing": COMPOSITING or "by machine",
            "load": {"before": load_before, "after": load()},
            **figures,
            **references.report(figures),
            "nameLookupsSent": len(lookups),
            "processorTimePerCapture": profile_json(timer.times, per_unit=len(timer.samples)),
        }, indent=2))
        print(format_profile(timer.times, per_unit=len(timer.samples), unit=" per capture"), file=sys.stderr)
    finally:
        if timer:
            timer.close()
        if same_minute:
            same_minute.close()
        for stop in (app and app.stop, scene and scene.close, network and network.stop, session.close):
            if stop:
                stop()


if __name__ == "__main__":
    main()
