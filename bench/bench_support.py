"""What the benchmarks on the running program share: the program pinned to the processors
in CPUS, the reading alone (build/bench/read_names) on the same processors and the same
pixels as a reference measured in the same run, the machine's load, and the program's
processor time by process and thread.

Figures on a shared machine are only comparable within one run: each benchmark prints its
own figures next to the reading alone and their ratio to it."""

import json
import os
import statistics
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
READ_NAMES = os.environ.get("TAVRIN_READ_NAMES", os.path.join(ROOT, "build", "bench", "read_names"))
MODELS = os.environ.get("TAVRIN_MODELS", os.path.join(ROOT, "models"))
CPUS = os.environ.get("CPUS")  # e.g. "0,1": the program (and the reading alone) on those processors only
REGION = (300, 100)  # the capture region of the default settings
SCREEN = (1920, 1080)


def load():
    """The machine's load averages (1, 5 and 15 minutes)."""
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def pinned(command):
    return ["taskset", "-c", CPUS, *command] if CPUS else list(command)


def pinned_binary(folder, binary):
    """`binary`, or with CPUS a script that starts it on those processors."""
    if not CPUS:
        return binary
    wrapper = os.path.join(folder, "tavrin-on-cpus")
    with open(wrapper, "w") as f:
        f.write(f"#!/bin/sh\nexec taskset -c {CPUS} {binary} \"$@\"\n")
    os.chmod(wrapper, 0o755)
    return wrapper


def region_at(x, y):
    """The region the program captures around the cursor (default settings, one display)."""
    w, h = REGION
    left = min(max(x - w // 2, 0), SCREEN[0] - w)
    top = min(max(y - h // 2, 0), SCREEN[1] - h)
    return left, top, w, h


def grab_region(env, x, y, folder):
    """The screen's pixels the program reads for a capture at (x, y), as a manifest for
    read_names (its own folder)."""
    left, top, w, h = region_at(x, y)
    picture = os.path.join(folder, "region.png")
    subprocess.run(["/usr/bin/import", "-window", "root", "-crop", f"{w}x{h}+{left}+{top}", "+repage", picture],
                   env=env, check=True, timeout=30)
    manifest = os.path.join(folder, "region.jsonl")
    with open(manifest, "w") as f:
        f.write(json.dumps({"image": "region.png", "cursor": [x - left, y - top], "expect": ""}) + "\n")
    return manifest


class ReadingAlone:
    """read_names on the region's pixels, pinned like the program; every run adds its reads."""

    def __init__(self, manifest):
        self.manifest = manifest
        self.ms = []
        self.cpu_ms = []

    def run(self, repeat):
        done = subprocess.run(pinned([READ_NAMES, "--models", MODELS, "--repeat", str(repeat), self.manifest]),
                              capture_output=True, text=True, check=True, timeout=600)
        for line in done.stdout.splitlines():
            if line.startswith("{"):
                reading = json.loads(line)
                self.ms.extend(reading.get("allMs", []))
                self.cpu_ms.extend(reading.get("allProcessCpuMs", []))
        return self

    def median_ms(self):
        return statistics.median(self.ms)

    def median_cpu_ms(self):
        return statistics.median(self.cpu_ms) if self.cpu_ms else None


def ratio(value, reference):
    return round(value / reference, 2) if reference else None


def scratch_folder():
    return tempfile.mkdtemp(prefix="tavrin-bench-")
