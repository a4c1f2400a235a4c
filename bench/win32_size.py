#!/usr/bin/env python3
"""What the Windows program's bytes are made of, from the linker's map
(build-windows/Velmora.map): the sections kept after garbage collection,
summed by where they came from. Usage: win32_size.py MAP [EXE]"""
import os
import re
import sys
from collections import defaultdict

GROUPS = [
    ("resources (pictures, sound, icon, forms)", r"\.res\.obj$|resources\.dir|\.rc\.|win32-resources"),
    ("libjpeg", r"libjpeg\.a"),
    ("C++ runtime (libstdc++)", r"libstdc\+\+\.a"),
    ("gcc runtime, threads (libgcc, libgcc_eh, libwinpthread)", r"libgcc|libwinpthread"),
    ("C runtime (mingw crt, msvcrt imports)", r"crt2|crtbegin|crtend|libmingw|libmsvcrt|libmoldname|libucrt"),
    ("system DLL imports (kernel32, user32, gdi32, winmm)", r"lib(kernel32|user32|gdi32|winmm|advapi32|shell32|winspool|ole32|oleaut32|uuid|comdlg32)\.a"),
    ("app (entry, the two windows)", r"libapp_lib\.a|velmora\.dir"),
    ("controls (TImageShape)", r"libcontrols\.a"),
    ("framework", r"libframework\.a"),
    ("core", r"libcore\.a"),
    ("platform/win32", r"libplatform_win32"),
]

def main():
    path = sys.argv[1]
    lines = open(path, encoding="utf-8", errors="replace").read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("Linker script and memory map"))
    sizes = defaultdict(int)
    pending = None
    entry = re.compile(r"^ (\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    for l in lines[start:]:
        m = entry.match(l)
        if m:
            name = m.group(1) or pending
            pending = None
            size = int(m.group(3), 16)
            if name and size and not name.startswith(("*", "COMMON")) and "(size before relaxing)" not in l:
                sizes[m.group(4).strip()] += size
            continue
        s = l.strip()
        pending = s if l.startswith(" .") and len(s.split()) == 1 else None
    grouped = defaultdict(int)
    for src, n in sizes.items():
        for label, pat in GROUPS:
            if re.search(pat, src):
                grouped[label] += n
                break
        else:
            grouped["other: " + os.path.basename(src.split("(")[0])] += n
    total = sum(grouped.values())
    print("%-58s %9s %6s" % ("part", "KB", "%"))
    for label, n in sorted(grouped.items(), key=lambda kv: -kv[1]):
        print("%-58s %9.1f %5.1f%%" % (label, n / 1024, 100.0 * n / total))
    print("%-58s %9.1f" % ("sum of kept sections (before alignment)", total / 1024))
    if len(sys.argv) > 2:
        print("%-58s %9.1f" % ("executable, stripped", os.path.getsize(sys.argv[2]) / 1024))

main()
