#!/usr/bin/env python3
"""private_where.py PID: a process's private KiB (Private_Clean + Private_Dirty)
by where they are, printed as headers/text/rodata/relro/data/heap/stack/anon/libs:
the executable's own segments (told apart by their file offsets against its
program headers: the ELF headers and dynamic tables, its code, its read-only
data, its relocated read-only data (RELRO), its data and bss), then the heap,
the stacks, other anonymous memory and every other file's pages."""
import os
import subprocess
import sys

FIELDS = ["headers", "text", "rodata", "relro", "data", "heap", "stack", "anon", "libs"]


def segments(exe):
    loads, relro = [], (0, 0)
    for line in subprocess.run(["readelf", "-lW", exe], capture_output=True, text=True).stdout.splitlines():
        f = line.split()
        if f and f[0] == "LOAD":
            loads.append((int(f[1], 16), int(f[2], 16), int(f[4], 16), f[6:-1]))
        elif f and f[0] == "GNU_RELRO":
            relro = (int(f[2], 16), int(f[2], 16) + int(f[5], 16))
    return loads, relro


def kind(exe_segments, offset):
    loads, relro = exe_segments
    page = ~0xFFF
    # the last segment starting at or before the mapping's offset (segments share boundary pages)
    here = [seg for seg in loads if seg[0] & page <= offset]
    if not here:
        return "headers"
    off, va, _, flags = here[-1]
    v = (va & page) + offset - (off & page)
    flags = "".join(flags)
    if "E" in flags:
        return "text"
    if "W" in flags:
        return "relro" if relro[0] & page <= v < relro[1] else "data"
    return "headers" if off == 0 else "rodata"


def main():
    pid = sys.argv[1]
    exe = os.path.realpath(f"/proc/{pid}/exe")
    exe_segments = segments(exe)
    kb = dict.fromkeys(FIELDS, 0)
    where, previous = "anon", ""
    for line in open(f"/proc/{pid}/smaps"):
        f = line.split()
        if "-" in f[0] and len(f) >= 5 and not f[0].endswith(":"):
            name = f[5] if len(f) > 5 else ""
            if name == exe:
                where = kind(exe_segments, int(f[2], 16))
            elif name == "[heap]":
                where = "heap"
            elif name.startswith("[stack"):
                where = "stack"
            elif name == "" or name.startswith("["):
                # the bss beyond the file's last page follows the data segment
                where = "data" if previous == exe and "w" in f[1] else "anon"
            else:
                where = "libs"
            previous = name
        elif f[0] in ("Private_Clean:", "Private_Dirty:"):
            kb[where] += int(f[1])
    print("/".join(str(kb[k]) for k in FIELDS))


if __name__ == "__main__":
    main()
