"""Benchmark of the desktop shell: cold start (program start to the main page loaded),
a command round trip from the page, and bursts of calls fired without waiting (calls
answered per second). Prints medians; asserts nothing.

    /usr/bin/python3 bench/shell_bench.py [build/src/tavrin_under_test] [runs]
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from desktop_session import DesktopSession, Tavrin, wait_until  # noqa: E402

binary = sys.argv[1] if len(sys.argv) > 1 else "build/src/tavrin_under_test"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
session = DesktopSession(window_manager=False)
try:
    starts = []
    for run in range(runs):
        app = Tavrin(session, binary)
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
    print(f"cold start to the main page loaded: median {statistics.median(starts):.0f} ms "
          f"(min {min(starts):.0f}, max {max(starts):.0f}, {runs} runs)")
    for command, figures in trips.items():
        print(f"command round trip `{command}` from the page: median {figures['median']:.3f} ms, "
              f"p95 {figures['p95']:.3f} ms, mean {figures['mean']:.3f} ms (300 calls one after another)")
    burst_ms = statistics.median(bursts)
    print(f"burst of 500 calls at once: median {burst_ms:.0f} ms until all answered, "
          f"{500 / burst_ms * 1000:.0f} calls per second (5 bursts)")
finally:
    session.close()
