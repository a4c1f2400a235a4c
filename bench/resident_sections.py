#!/usr/bin/env python3
"""Which of a running program's own sections are in memory: for each
allocated section of its executable, the pages resident now (from
/proc/PID/pagemap, root only) out of the pages it spans.
Usage: resident_sections.py PID [EXECUTABLE]"""
import os
import re
import struct
import subprocess
import sys

PAGE = os.sysconf("SC_PAGE_SIZE")


def sections(exe):
    out = subprocess.run(["readelf", "-SW", exe], capture_output=True, text=True, check=True).stdout
    for m in re.finditer(r"\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s+\S+\s+(\S*A\S*)", out):
        name, addr, size = m.group(1), int(m.group(2), 16), int(m.group(3), 16)
        if size and addr:
            yield name, addr, size


def base(pid, exe):
    real = os.path.realpath(exe)
    for line in open(f"/proc/{pid}/maps"):
        f = line.split()
        if len(f) >= 6 and os.path.realpath(f[5]) == real and int(f[2], 16) == 0:
            return int(f[0].split("-")[0], 16)
    sys.exit(f"resident_sections: {exe} is not mapped in {pid}")


def main():
    pid = int(sys.argv[1])
    exe = sys.argv[2] if len(sys.argv) > 2 else f"/proc/{pid}/exe"
    exe = os.path.realpath(exe)
    at = base(pid, exe)
    with open(f"/proc/{pid}/pagemap", "rb") as pm:
        print(f"{'section':24} {'KiB':>8} {'pages':>6} {'resident':>9}")
        for name, addr, size in sections(exe):
            first, last = (at + addr) // PAGE, (at + addr + size - 1) // PAGE
            pm.seek(first * 8)
            entries = struct.unpack(f"{last - first + 1}Q", pm.read(8 * (last - first + 1)))
            present = sum(1 for e in entries if e >> 63 & 1)
            print(f"{name:24} {size / 1024:8.1f} {last - first + 1:6} {present:9}")


main()
