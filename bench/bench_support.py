"""What the benchmarks on the running program share: the program pinned to the processors
in CPUS, the reading alone (build/bench/read_names) on the same processors and the same
pixels as a reference measured in the same run, the machine's load, and the program's
processor time by process and thread.

Figures on a shared machine are only comparable within one run: each benchmark prints its
own figures next to the reading alone and their ratio to it."""

import json
import os
import select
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


def read_names_command(manifest, reads, *options):
    """read_names on the manifest's pictures, `reads` times each, pinned like the program."""
    return pinned([READ_NAMES, "--models", MODELS, "--repeat", str(reads), *options, manifest])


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
    """read_names on the region's pixels, pinned like the program; every run adds its reads.

    The first WARM_UP reads of each run are left out: a fresh runtime chooses its kernels and
    fills its memory pools in its first two runs of the models, and the benchmarks leave the
    program's first two captures out for the same reason. With gap_ms the reads stand that far
    apart, as the presses do, so that what a read costs after idle processors and cold caches
    is not counted as the program's competition."""

    WARM_UP = 2

    def __init__(self, manifest, gap_ms=0):
        self.manifest = manifest
        self.gap_ms = gap_ms
        self.ms = []
        self.cpu_ms = []

    def run(self, repeat):
        gap = ["--gap-ms", str(self.gap_ms)] if self.gap_ms else []
        command = read_names_command(self.manifest, repeat + self.WARM_UP, *gap)
        timeout = 600 + (repeat + self.WARM_UP) * self.gap_ms / 1000
        done = subprocess.run(command, capture_output=True, text=True, check=True, timeout=timeout)
        for line in done.stdout.splitlines():
            if line.startswith("{"):
                reading = json.loads(line)
                self.ms.extend(reading.get("allMs", [])[self.WARM_UP:])
                self.cpu_ms.extend(reading.get("allProcessCpuMs", [])[self.WARM_UP:])
        return self

    def median_ms(self):
        return statistics.median(self.ms)

    def median_cpu_ms(self):
        return statistics.median(self.cpu_ms) if self.cpu_ms else None


class ReadingOnRequest:
    """read_names kept running beside the program, reading the region's pixels once whenever
    asked. The capture benchmarks ask right after each counted capture, once the program is
    idle again, so that each capture has a reference read in the same minute: on these shared
    machines a read alone moves by a third within the hour. Its own first WARM_UP reads are
    asked for at the start and left out."""

    def __init__(self, manifest, reads, timeout_s=60):
        command = read_names_command(manifest, reads + ReadingAlone.WARM_UP, "--on-request")
        self.timeout_s = timeout_s
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        for _ in range(ReadingAlone.WARM_UP):
            self.read()

    def close(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(self.timeout_s)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    def read(self):
        """One read's milliseconds."""
        self.process.stdin.write("\n")
        self.process.stdin.flush()
        while True:
            ready, _, _ = select.select([self.process.stdout], [], [], self.timeout_s)
            line = self.process.stdout.readline() if ready else ""
            if not line:
                raise RuntimeError("read_names gave no reading")
            report = json.loads(line) if line.startswith("{") else {}
            if "read" in report:
                return report["ms"]


class CaptureReferences:
    """The references of a capture benchmark: the reading alone back to back, and with its reads
    as far apart as the presses. Run once before and once after the program."""

    def __init__(self, manifest, samples, spacing_s):
        self.samples = samples
        self.back_to_back = ReadingAlone(manifest)
        self.spaced = ReadingAlone(manifest, gap_ms=round(spacing_s * 1000))

    def run(self):
        self.back_to_back.run(self.samples * 2)
        self.spaced.run(self.samples)
        return self

    def report(self, figures):
        """The references and each figure's ratio to them."""
        reading = self.back_to_back.median_ms()
        spaced = self.spaced.median_ms()
        return {
            "readingAloneMs": round(reading, 1),
            "readingAloneProcessorMs": self.back_to_back.median_cpu_ms(),
            "ratioToReadingAlone": {
                "recognition": ratio(figures["recognitionElapsedMs"], reading),
                "pressToDone": ratio(figures["pressToDoneMs"], reading),
                "pressToCardPainted": ratio(figures["pressToCardPaintedMs"], reading),
                "pressToOverlayShown": ratio(figures["pressToOverlayShownMs"], reading),
            },
            "readingAloneSpacedMs": round(spaced, 1),
            "ratioToReadingAloneSpaced": {
                "recognition": ratio(figures["recognitionElapsedMs"], spaced),
                "pressToDone": ratio(figures["pressToDoneMs"], spaced),
            },
        }


def ratio(value, reference):
    return round(value / reference, 2) if reference else None


def scratch_folder():
    return tempfile.mkdtemp(prefix="tavrin-bench-")
