#!/usr/bin/env python3
"""Draws the program icon of icon.py (its 16-colour image: the red frame,
the sunk face, the shadow) as PNG files for the desktop's icon theme, at
every usual size. The design is sampled as shapes, many points a pixel, so
each size is drawn at its own scale and smoothed, not enlarged pixels.

usage: icon_png.py OUTDIR     writes icon-16.png .. icon-256.png
"""
import os
import struct
import sys
import zlib

import icon

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
STYLE = 3   # the full-colour image of the .ico


def samples(size):
    """Points a side within each pixel: about 512 points across the icon."""
    return max(4, 512 // size)


def render(size):
    """RGBA rows: each pixel the mean of its sample points' colours, its alpha
    the share of them that the design covers."""
    k = samples(size)
    scale = icon.N / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(k):
                y = (py + (sy + 0.5) / k) * scale - 0.5    # design coordinates: pixel centres whole
                for sx in range(k):
                    x = (px + (sx + 0.5) / k) * scale - 0.5
                    v = icon.pixel(STYLE, x, y)
                    if v is None:
                        continue
                    cr, cg, cb = icon.VGA[v]
                    r, g, b, covered = r + cr, g + cg, b + cb, covered + 1
            if covered:
                row += bytes((round(r / covered), round(g / covered), round(b / covered),
                              round(255 * covered / (k * k))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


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
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
