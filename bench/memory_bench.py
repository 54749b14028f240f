"""Memory and idle cost of the whole program (the UI process, its web, network and
sandbox processes), on the real program under Xvfb with openbox, a tray host and the fake
network (every host it would reach answers on 127.0.0.1):
- the first card after a launch with the capture shortcut pressed every 0.2 s from the
  launch on (the models load while the windows are made);
- USS and PSS of every process 20 s after start, idle in the tray after IDLE_S seconds and
  after CAPTURES captures of a three-line picture (verification off);
- idle in the tray (main window closed, overlay and panel hidden, SETTLE_S seconds after it
  went there): processor time per minute and wake-ups (voluntary context switches) per
  second of all the processes together, by process and thread;
- the growth of each process's USS over the captures, from the CAPTURES/6-th capture on.
Given several programs (a reference build first, say), each measure is taken for each
program in turn, ROUNDS times, in the same run; prints the figures side by side. Asserts
nothing.

    /usr/bin/python3 bench/memory_bench.py [program ...]        (build/src/tavrin_under_test by default)
    CPUS=0,1 /usr/bin/python3 bench/memory_bench.py old/tavrin_under_test build/src/tavrin_under_test
    CAPTURES=300 IDLE_S=60 SETTLE_S=30 FIRST_CARD_RUNS=3 ROUNDS=1 ...
"""

import json
import os
import socket
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from bench_support import CPUS, load, pinned_binary  # noqa: E402
from capture_timing import CaptureTimer, READ_PAGE, WATCH_PAGE  # noqa: E402
from desktop_session import DesktopSession, Tavrin, default_binary, sample_settings, wait_until  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from process_memory import ProcessMemory, format_memory  # noqa: E402
from process_times import ProcessTimes, ProcessWakeups  # noqa: E402
from tray_watcher import TrayWatcher  # noqa: E402

CAPTURES = int(os.environ.get("CAPTURES", "300"))
IDLE_S = float(os.environ.get("IDLE_S", "60"))
SETTLE_S = float(os.environ.get("SETTLE_S", "30"))
AFTER_START_S = float(os.environ.get("AFTER_START_S", "20"))
FIRST_CARD_RUNS = int(os.environ.get("FIRST_CARD_RUNS", "3"))
ROUNDS = int(os.environ.get("ROUNDS", "1"))
PRESS_EVERY_S = 0.2
POINT = (1600, 172)
SETTINGS = sample_settings(onlyOverRoblox=False)


class Bench:
    def __init__(self, session, network):
        self.session = session
        self.network = network

    def program(self, binary):
        return Tavrin(self.session, pinned_binary(self.session.root, binary), settings=SETTINGS,
                      network=self.network.file)

    def press(self, chord):
        subprocess.run(["xdotool", "key", chord], env=self.session.env, capture_output=True, timeout=10)

    def first_card_ms(self, binary):
        """Launch to the first player card painted, the shortcut pressed every 0.2 s from the launch."""
        app = self.program(binary)
        stop = threading.Event()

        def keep_pressing():
            while not stop.is_set():
                self.press("ctrl+shift+x")
                stop.wait(PRESS_EVERY_S)

        presser = threading.Thread(target=keep_pressing, daemon=True)
        launched = time.time() * 1000
        presser.start()
        try:
            app.start()
            app.wait_loaded("overlay", timeout=60)
            app.eval(WATCH_PAGE, "overlay")
            wait_until(lambda: app.eval(READ_PAGE, "overlay")["cards"] > 0, 120, step=0.05, what="the first card")
            card = app.eval("return window.__bench.cards[0];", "overlay")
            return card - launched
        finally:
            stop.set()
            presser.join(5)
            app.stop()

    def long_run(self, binary):
        """Memory 20 s after start, idle in the tray, memory there, then the captures."""
        result = {}
        app = self.program(binary).start()
        try:
            began = time.monotonic()
            app.wait_loaded("main", timeout=60)
            app.wait_loaded("overlay", timeout=60)
            app.wait_loaded("panel", timeout=60)
            time.sleep(max(0.0, AFTER_START_S - (time.monotonic() - began)))
            result["afterStart"] = ProcessMemory.read(app.process.pid)

            app.invoke("plugin:window|close")
            wait_until(lambda: not app.geometry("main")["visible"], 10, what="the main window in the tray")
            time.sleep(SETTLE_S)
            app.control.close()  # the test control's own thread stays out of the figures
            app.control = None
            times, wakeups = ProcessTimes.read(app.process.pid), ProcessWakeups.read(app.process.pid)
            time.sleep(IDLE_S)
            result["idleTimes"] = ProcessTimes.read(app.process.pid) - times
            result["idleWakeups"] = ProcessWakeups.read(app.process.pid) - wakeups
            result["idle"] = ProcessMemory.read(app.process.pid)
            reconnect(app)

            picture_window = subprocess.run(["xdotool", "search", "--name", "^--$"], env=self.session.env,
                                            capture_output=True, text=True).stdout.split()[0]
            subprocess.run(["xdotool", "windowactivate", "--sync", picture_window], env=self.session.env,
                           capture_output=True, timeout=10)
            subprocess.run(["xdotool", "mousemove", *map(str, POINT)], env=self.session.env, check=True)
            timer = CaptureTimer(self.session, app)
            growth_from = max(1, CAPTURES // 6)
            try:
                for number in range(1, CAPTURES + 1):
                    timer.capture(counted=True, settle_s=0.1)
                    if number == growth_from:
                        result["growthFrom"] = ProcessMemory.read(app.process.pid)
            finally:
                timer.close()
            result["afterCaptures"] = ProcessMemory.read(app.process.pid)
            result["captures"] = timer.figures()
            result["read"] = next((s["candidate"] for s in timer.samples if s.get("candidate")), None)
        finally:
            app.stop()
        return result


def reconnect(app):
    """The test control socket again, after the idle figures."""
    app.control = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    app.control.connect(app.control_path)
    app.reader = app.control.makefile("r")


def growth_by_process(earlier, later):
    """{name: USS growth in MB} between two readings, processes matched by pid."""
    before = {p["pid"]: p for p in earlier.processes}
    grown = {}
    for p in later.processes:
        if p["pid"] in before:
            key = f"{p['name']} [{p['pid']}]"
            grown[key] = round(p["ussMb"] - before[p["pid"]]["ussMb"], 1)
    return grown


def idle_figures(result):
    times, wakeups = result["idleTimes"], result["idleWakeups"]
    per_minute = 60 / IDLE_S
    busiest = list(times.by_thread().items())[:8]
    woken = list(wakeups.by_thread().items())[:8]
    return {
        "processorMsPerMinute": round(times.total_ms() * per_minute, 1),
        "wakeupsPerSecond": round(wakeups.total() / IDLE_S, 2),
        "busiestThreadsMsPerMinute": {f"{n} [{p}] {c}": round(ms * per_minute, 1) for (n, p, c), ms in busiest},
        "mostWokenThreadsPerSecond": {f"{n} [{p}] {c}": round(k / IDLE_S, 2) for (n, p, c), k in woken},
    }


def main():
    binaries = sys.argv[1:] or [default_binary()]
    session = DesktopSession()
    watcher = network = viewer = None
    try:
        watcher = TrayWatcher(session.env)  # without a tray host, closing the main window minimises it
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
        bench = Bench(session, network)
        load_before = load()
        cards = {b: [] for b in binaries}
        runs = {b: [] for b in binaries}
        for _ in range(ROUNDS):
            for _ in range(FIRST_CARD_RUNS):
                for binary in binaries:
                    cards[binary].append(bench.first_card_ms(binary))
            for binary in binaries:
                runs[binary].append(bench.long_run(binary))
        report = {"cpus": CPUS or "all", "load": {"before": load_before, "after": load()}, "programs": []}
        for binary in binaries:
            last = runs[binary][-1]
            report["programs"].append({
                "program": binary,
                "launchToFirstCardMs": {"median": round(statistics.median(cards[binary])) if cards[binary] else None,
                                        "all": [round(c) for c in cards[binary]]},
                "memory": {moment: last[moment].json() for moment in ("afterStart", "idle", "afterCaptures")},
                "idleInTray": idle_figures(last),
                "ussGrowthMb": {"fromCapture": max(1, CAPTURES // 6), "toCapture": CAPTURES,
                                "byProcess": growth_by_process(last["growthFrom"], last["afterCaptures"])},
                "captures": last["captures"],
                "read": last["read"],
            })
        print(json.dumps(report, indent=2))
        for binary in binaries:
            last = runs[binary][-1]
            print(f"\n== {binary}", file=sys.stderr)
            print(format_memory(last["afterStart"], f"{AFTER_START_S:.0f} s after start"), file=sys.stderr)
            print(format_memory(last["idle"], f"idle in the tray ({IDLE_S:.0f} s)"), file=sys.stderr)
            print(format_memory(last["afterCaptures"], f"after {CAPTURES} captures"), file=sys.stderr)
    finally:
        if viewer:
            viewer.terminate()
        if network:
            network.stop()
        if watcher:
            watcher.stop()
        session.close()


if __name__ == "__main__":
    main()
