"""Processor time of a program and every process it started, by process and by thread,
read from /proc (schedstat: nanoseconds on a processor). Robust to a busy machine where
wall-clock figures are not: a thread's time on a processor does not grow while it waits.

    before = ProcessTimes.read(pid)
    ... the work to account for ...
    print(format_profile(ProcessTimes.read(pid) - before))
"""

import os


def _children(pid):
    found = []
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/children") as f:
                found.extend(int(child) for child in f.read().split())
    except OSError:
        pass
    return found


def process_tree(pid):
    """The process and all its descendants."""
    tree, pending = [], [pid]
    while pending:
        current = pending.pop()
        tree.append(current)
        pending.extend(_children(current))
    return tree


def _read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def process_name(pid):
    """The executable's file name (WebKit's helpers all start as "WebKit...Process")."""
    cmdline = _read(f"/proc/{pid}/cmdline")
    if cmdline:
        first = cmdline.split("\0")[0]
        return os.path.basename(first) or first
    return (_read(f"/proc/{pid}/comm") or "?").strip()


def _per_thread(root_pid, value_of):
    """{(process name, pid, thread name, tid): value_of(task folder)} for every thread of
    the program and its descendants; a thread that ended while it was read is left out."""
    threads = {}
    for pid in process_tree(root_pid):
        name = process_name(pid)
        try:
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            folder = f"/proc/{pid}/task/{tid}"
            comm = _read(f"{folder}/comm")
            value = value_of(folder)
            if value is not None and comm is not None:
                threads[(name, pid, comm.strip(), int(tid))] = value
    return threads


def _run_time_ns(folder):
    stat = _read(f"{folder}/schedstat")
    return int(stat.split()[0]) if stat is not None else None


def _voluntary_switches(folder):
    status = _read(f"{folder}/status")
    for line in (status or "").splitlines():
        if line.startswith("voluntary_ctxt_switches:"):
            return int(line.split()[1])
    return None


class ProcessTimes:
    """Nanoseconds on a processor per (process name, pid, thread name, tid)."""

    def __init__(self, threads):
        self.threads = threads

    @staticmethod
    def read(root_pid):
        return ProcessTimes(_per_thread(root_pid, _run_time_ns))

    def __sub__(self, earlier):
        # A thread that ended in between is lost; one that started counts from zero.
        return ProcessTimes({key: ns - earlier.threads.get(key, 0) for key, ns in self.threads.items()})

    def total_ms(self):
        return sum(self.threads.values()) / 1e6

    def by_process(self):
        """{(name, pid): ms}, largest first."""
        totals = {}
        for (name, pid, _, _), ns in self.threads.items():
            totals[(name, pid)] = totals.get((name, pid), 0) + ns
        return {key: ns / 1e6 for key, ns in sorted(totals.items(), key=lambda item: -item[1])}

    def by_thread(self):
        """{(process name, pid, thread name): ms} with threads of one name in one process
        added up (pools have many of a name), largest first."""
        totals = {}
        for (name, pid, comm, _), ns in self.threads.items():
            totals[(name, pid, comm)] = totals.get((name, pid, comm), 0) + ns
        return {key: ns / 1e6 for key, ns in sorted(totals.items(), key=lambda item: -item[1])}


class ProcessWakeups:
    """Times each thread of the program and its descendants went to sleep and was woken
    (its voluntary context switches), per (process name, pid, thread name, tid)."""

    def __init__(self, threads):
        self.threads = threads

    @staticmethod
    def read(root_pid):
        return ProcessWakeups(_per_thread(root_pid, _voluntary_switches))

    def __sub__(self, earlier):
        return ProcessWakeups({key: n - earlier.threads.get(key, 0) for key, n in self.threads.items()})

    def total(self):
        return sum(self.threads.values())

    def by_thread(self):
        """{(process name, pid, thread name): count}, threads of one name added up, largest first."""
        totals = {}
        for (name, pid, comm, _), n in self.threads.items():
            totals[(name, pid, comm)] = totals.get((name, pid, comm), 0) + n
        return dict(sorted(totals.items(), key=lambda item: -item[1]))


def format_profile(times, per_unit=1, unit="", top=12):
    """Lines of the profile: each process, then its busiest threads (ms, divided by
    `per_unit`, e.g. the number of captures)."""
    lines = [f"processor time{unit}: {times.total_ms() / per_unit:.1f} ms in all"]
    threads = times.by_thread()
    for (name, pid), ms in times.by_process().items():
        lines.append(f"  {name} [{pid}]: {ms / per_unit:.1f} ms")
        shown = [(comm, t) for (n, p, comm), t in threads.items() if (n, p) == (name, pid)][:top]
        for comm, t in shown:
            if t / per_unit >= 0.05:
                lines.append(f"      {comm:<18} {t / per_unit:8.1f} ms")
    return "\n".join(lines)


def profile_json(times, per_unit=1):
    return {
        "totalMs": round(times.total_ms() / per_unit, 1),
        "processes": [
            {"name": name, "pid": pid, "ms": round(ms / per_unit, 1),
             "threads": {comm: round(t / per_unit, 1) for (n, p, comm), t in times.by_thread().items()
                         if (n, p) == (name, pid) and t / per_unit >= 0.05}}
            for (name, pid), ms in times.by_process().items()
        ],
    }
