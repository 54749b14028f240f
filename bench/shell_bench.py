"""Benchmark of the desktop shell: cold start (program start to the main page loaded),
a command round trip from the page, bursts of calls fired without waiting (calls answered
per second), and the idle cost: the program's processes together, in the tray with every
window hidden, as a share of one processor over IDLE_S seconds (60 by default), by process
and thread. The cold start also comes as a ratio to the reading alone (build/bench/read_names
on a three-line picture, same processors, same run). Prints medians; asserts nothing.

    /usr/bin/python3 bench/shell_bench.py [build/src/tavrin_under_test] [runs]
    CPUS=0,1 IDLE_S=60 /usr/bin/python3 bench/shell_bench.py   (program and reading on those processors)
    SETTLE_S=30 ...                                             (seconds in the tray before the idle cost counts)
"""

import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from bench_support import CPUS, ReadingAlone, load, pinned_binary, ratio  # noqa: E402
from desktop_session import DesktopSession, Tavrin, default_binary, wait_until  # noqa: E402
from fake_network import FakeNetwork  # noqa: E402
from process_times import ProcessTimes, format_profile  # noqa: E402
from tray_watcher import TrayWatcher  # noqa: E402

IDLE_S = float(os.environ.get("IDLE_S", "60"))
# Start-up work (the models' preload and warm-up, the pages' first requests and their
# compilation) ends first: on two busy processors it still costs about 2 % of one for
# 20 s after the main window went to the tray.
SETTLE_S = float(os.environ.get("SETTLE_S", "30"))


def three_lines(folder):
    picture = os.path.join(folder, "three-lines.png")
    subprocess.run(["/usr/bin/convert", "-size", "300x100", "xc:white", "-font", "DejaVu-Sans", "-pointsize", "18",
                    "-fill", "black", "-annotate", "+20+28", "Officer_Kay", "-annotate", "+20+56", "PlayerOne_23",
                    "-annotate", "+20+84", "Medic_Lou", picture], check=True, timeout=30)
    manifest = os.path.join(folder, "three-lines.jsonl")
    with open(manifest, "w") as f:
        f.write(json.dumps({"image": "three-lines.png", "cursor": [150, 50], "expect": "PlayerOne_23"}) + "\n")
    return manifest


def idle_cost(binary, network):
    """Processor time of the program idle in the tray: main window closed to the tray, the
    overlay and the panel hidden, nothing animating; with a window manager, as on a desktop
    (the focus watcher then finds a window in front on every tick)."""
    session = DesktopSession()
    # A tray host: without one, closing the main window minimises it instead.
    watcher = TrayWatcher(session.env)
    app = Tavrin(session, binary, network=network.file).start()  # the default settings close to the tray
    try:
        app.wait_loaded("main", timeout=30)
        app.wait_loaded("overlay", timeout=30)
        app.invoke("plugin:window|close")
        wait_until(lambda: not app.geometry("main")["visible"], 10, what="the main window in the tray")
        time.sleep(SETTLE_S)
        app.control.close()  # the test control's own thread stays out of the figures
        app.control = None
        before = ProcessTimes.read(app.process.pid)
        time.sleep(IDLE_S)
        spent = ProcessTimes.read(app.process.pid) - before
        return spent, load()
    finally:
        app.stop()
        watcher.stop()
        session.close()


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else default_binary()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    session = DesktopSession(window_manager=False)
    # The hosts the program reaches at start (the update check, the pages' web service)
    # answer on 127.0.0.1.
    network = None
    try:
        network = FakeNetwork(os.path.join(session.root, "network"))
        alone = ReadingAlone(three_lines(session.root)).run(16)
        load_before = load()
        binary = pinned_binary(session.root, binary)
        starts = []
        for run in range(runs):
            app = Tavrin(session, binary, network=network.file)
            began = time.monotonic()
            app.start()
            app.wait_loaded("main", timeout=30)
            starts.append((time.monotonic() - began) * 1000)
            if run == runs - 1:
                trips = {}
                for command in ("history", "diagnostic_log"):
                    trips[command] = app.eval("""
                        const times = [];
                        for (let i = 0; i < 20; i++) { try { await window.__TAVRIN__.invoke(%r); } catch (e) {} }
                        for (let i = 0; i < 300; i++) {
                          const t = performance.now();
                          try { await window.__TAVRIN__.invoke(%r); } catch (e) {}
                          times.push(performance.now() - t);
                        }
                        const total = times.reduce((a, b) => a + b, 0);
                        times.sort((a, b) => a - b);
                        return {median: times[150], p95: times[285], mean: total / times.length};
                    """ % (command, command))
                # 500 calls at once, cycling through sync, pool and unknown commands.
                bursts = [app.eval("""
                    const names = ["diagnostic_log", "history", "overlay_state", "snapshot", "no_such_command"];
                    const began = performance.now();
                    await Promise.all(Array.from({length: 500}, (_, i) =>
                      window.__TAVRIN__.invoke(names[i % 5]).catch(() => {})));
                    return performance.now() - began;
                """) for _ in range(5)]
            app.stop()
        idle, idle_load = idle_cost(binary, network)
        alone.run(16)
        reading = alone.median_ms()
        cold = statistics.median(starts)
        print(f"processors: {CPUS or 'all'}; load before {load_before}, after {load()}")
        print(f"reading alone (read_names, same processors): median {reading:.1f} ms")
        print(f"cold start to the main page loaded: median {cold:.0f} ms "
              f"(min {min(starts):.0f}, max {max(starts):.0f}, {runs} runs), {ratio(cold, reading)}x the reading alone")
        for command, figures in trips.items():
            print(f"command round trip `{command}` from the page: median {figures['median']:.3f} ms, "
                  f"p95 {figures['p95']:.3f} ms, mean {figures['mean']:.3f} ms (300 calls one after another)")
        burst_ms = statistics.median(bursts)
        print(f"burst of 500 calls at once: median {burst_ms:.0f} ms until all answered, "
              f"{500 / burst_ms * 1000:.0f} calls per second (5 bursts)")
        print(f"idle in the tray for {IDLE_S:.0f} s, {SETTLE_S:.0f} s after it went there: "
              f"{idle.total_ms():.0f} ms of processor time, "
              f"{idle.total_ms() / (IDLE_S * 1000) * 100:.2f} % of one processor (load {idle_load})")
        print(format_profile(idle, unit=f" idle over {IDLE_S:.0f} s"))
    finally:
        if network:
            network.stop()
        session.close()


if __name__ == "__main__":
    main()
