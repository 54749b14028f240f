"""Benchmark of the desktop shell: cold start (program start to the main page loaded)
and a command round trip from the page. Prints medians; asserts nothing.

    /usr/bin/python3 bench/shell_bench.py [build/src/tavrin_under_test] [runs]
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from desktop_session import DesktopSession, Tavrin, default_binary, wait_until  # noqa: E402

binary = sys.argv[1] if len(sys.argv) > 1 else default_binary()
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
                    times.sort((a, b) => a - b);
                    return {median: times[150], p95: times[285]};
                """ % (command, command))
        app.stop()
    print(f"cold start to the main page loaded: median {statistics.median(starts):.0f} ms "
          f"(min {min(starts):.0f}, max {max(starts):.0f}, {runs} runs)")
    for command, figures in trips.items():
        print(f"command round trip `{command}` from the page: median {figures['median']:.3f} ms, "
              f"p95 {figures['p95']:.3f} ms (300 calls)")
finally:
    session.close()
