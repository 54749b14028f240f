"""Capture shortcut latency on the real program under Xvfb with openbox, on a three-line
picture with verification off (no network): from the key event (on the X server's clock,
pressed through XTEST by the benchmark itself) to the overlay shown, to the "done" stage
and to the player card painted, and the reading's own time inside the program, each with
its ratio to the reading alone (build/bench/read_names on the same pixels and processors,
measured in the same run: back to back, as far apart as the presses, and once right after
each capture, paired with it). Prints the program's processor time per capture by process
and thread. Presses are 2.6 s apart, as the repeat guard allows.

    /usr/bin/python3 bench/shell_features_bench.py            (SAMPLES=8 by default)
    CPUS=0,1 /usr/bin/python3 bench/shell_features_bench.py   (program and reading on those processors)
    COMPOSITING=on|off ...                                      (force the pages' compositing either way)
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
from desktop_session import DesktopSession, Tavrin, default_binary, wait_until  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from process_times import format_profile, profile_json  # noqa: E402
from shell_features_e2e import SETTINGS  # noqa: E402

SAMPLES = int(os.environ.get("SAMPLES", "8"))
COMPOSITING = os.environ.get("COMPOSITING")
POINT = (1600, 172)


def main():
    session = DesktopSession()
    app = timer = viewer = same_minute = network = None
    try:
        # The hosts the program reaches at start (the update check, the pages' web service)
        # answer on 127.0.0.1.
        network = FakeNetwork(os.path.join(session.root, "network"))
        picture = os.path.join(session.root, "three-lines.png")
        subprocess.run(["/usr/bin/convert", "-size", "300x100", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "18",
                        "-fill", "black", "-annotate", "+20+28", "Officer_Kay", "-annotate", "+20+56", "PlayerOne_23",
                        "-annotate", "+20+84", "Medic_Lou", picture], check=True, timeout=30)
        viewer = subprocess.Popen(["/usr/bin/display", "-geometry", "+1500+100", "-title", "--", picture],
                                  env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: subprocess.run(["xdotool", "search", "--name", "^--$"], env=session.env,
                                          capture_output=True, text=True).stdout.strip(), 20, what="the picture")
        subprocess.run(["xdotool", "mousemove", *map(str, POINT)], env=session.env, check=True)
        region = grab_region(session.env, *POINT, session.root)
        references = CaptureReferences(region, SAMPLES, CaptureTimer.SPACING_S).run()
        same_minute = ReadingOnRequest(region, SAMPLES)
        load_before = load()

        app = Tavrin(session, pinned_binary(session.root, default_binary()), settings=SETTINGS, network=network.file)
        if COMPOSITING:
            app.env["TAVRIN_TEST_COMPOSITING"] = COMPOSITING
        app.start()
        app.wait_loaded("main")
        app.wait_loaded("overlay")
        # The picture is what the moderator looks at: in front, as the game would be.
        picture_window = subprocess.run(["xdotool", "search", "--name", "^--$"], env=session.env,
                                        capture_output=True, text=True).stdout.split()[0]
        subprocess.run(["xdotool", "windowactivate", "--sync", picture_window], env=session.env, capture_output=True,
                       timeout=10)
        timer = CaptureTimer(session, app, reference=same_minute.read)
        # The picture stands clear of the main window. The first capture loads the models and
        # the second still warms the runtime; neither is counted.
        for _ in range(2):
            timer.capture(counted=False)
        for _ in range(SAMPLES):
            timer.capture()
        app.stop()
        app = None
        references.run()

        figures = timer.figures()
        read = next((s["candidate"] for s in timer.samples if s.get("candidate")), None)
        report = {
            "cpus": CPUS or "all",
            "compositing": COMPOSITING or "by machine",
            "load": {"before": load_before, "after": load()},
            **figures,
            **references.report(figures),
            "read": read,
            "processorTimePerCapture": profile_json(timer.times, per_unit=len(timer.samples)),
        }
        print(json.dumps(report, indent=2))
        print(format_profile(timer.times, per_unit=len(timer.samples), unit=" per capture"), file=sys.stderr)
    finally:
        if timer:
            timer.close()
        if same_minute:
            same_minute.close()
        if app:
            app.stop()
        if viewer:
            viewer.terminate()
        if network:
            network.stop()
        session.close()


if __name__ == "__main__":
    main()
