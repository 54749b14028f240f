"""Memory of a program and every process it started, from /proc/<pid>/smaps_rollup: the
private memory (USS: pages no other process maps), the proportional share (PSS: shared
pages divided among the processes that map them), the resident set (RSS) and its anonymous
part (memory not backed by a file), in MB. USS and PSS also move with what other programs
on the machine map of the same libraries (another program using the web engine makes its
pages shared); the anonymous part does not.

    print(format_memory(ProcessMemory.read(pid)))
"""

import os

from process_times import process_name, process_tree

MB = 1024 * 1024


def _rollup(pid):
    """{field: bytes} of smaps_rollup, or None once the process is gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    fields = {}
    for line in lines[1:]:
        parts = line.split()
        if len(parts) >= 3 and parts[2] == "kB":
            fields[parts[0].rstrip(":")] = int(parts[1]) * 1024
    return fields


class ProcessMemory:
    """[{name, pid, ussMb, pssMb, rssMb}] for the program and its descendants."""

    def __init__(self, processes):
        self.processes = processes

    @staticmethod
    def read(root_pid):
        processes = []
        for pid in process_tree(root_pid):
            fields = _rollup(pid)
            if not fields:
                continue
            uss = fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0) + fields.get("Private_Hugetlb", 0)
            processes.append({"name": process_name(pid), "pid": pid, "ussMb": round(uss / MB, 1),
                              "pssMb": round(fields.get("Pss", 0) / MB, 1), "rssMb": round(fields.get("Rss", 0) / MB, 1),
                              "anonMb": round(fields.get("Anonymous", 0) / MB, 1)})
        return ProcessMemory(processes)

    def total(self, key):
        return round(sum(p[key] for p in self.processes), 1)

    def json(self):
        return {"ussMb": self.total("ussMb"), "pssMb": self.total("pssMb"), "anonMb": self.total("anonMb"),
                "processes": self.processes}


def format_memory(memory, title):
    lines = [f"{title}: USS {memory.total('ussMb'):.1f} MB, PSS {memory.total('pssMb'):.1f} MB "
             f"(anonymous {memory.total('anonMb'):.1f} MB) in {len(memory.processes)} processes"]
    for p in sorted(memory.processes, key=lambda p: -p["pssMb"]):
        lines.append(f"  {p['name']:<24} [{p['pid']}] USS {p['ussMb']:6.1f}  PSS {p['pssMb']:6.1f}  RSS {p['rssMb']:6.1f}  anon {p['anonMb']:6.1f}")
    return "\n".join(lines)
