#!/usr/bin/env python3
"""Writes the program icon of icon.py as PNG files for the desktop's icon
theme, at every usual size, each drawn at its own size (icon.render).

usage: icon_png.py OUTDIR     writes icon-16.png .. icon-256.png
"""
import os
import struct
import sys
import zlib

import icon

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def png(size, rows):
    """A PNG file, 8-bit RGBA, no ancillary chunks: the same bytes on every run."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + r for r in rows)   # filter type 0 on each row
    head = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(out, f"icon-{size}.png"), "wb") as f:
            f.write(png(size, icon.render(size)))


if __name__ == "__main__":
    main()
