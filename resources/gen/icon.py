#!/usr/bin/env python3
"""Draws the program icon, a square clock face in a red frame, as three
32 x 32 images (2, 8 and 16 colours) and writes them as an .ico file and as
the resource forms: one file per image and the 48-byte group directory.

usage: icon.py OUTDIR     writes mainicon.ico, icon1.bin..icon3.bin, mainicon.grp
"""
import math
import os
import struct
import sys

N = 32
# the 16 colours every display of 4 bits per pixel has
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, DARKRED, SILVER, GREY, RED, WHITE = 0, 1, 7, 8, 9, 15
CLEAR = None

C = 14.5            # centre of the face
FRAME = (1, 28)     # outer square of the frame, inclusive


def seg_dist(px, py, ax, ay, bx, by):
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - ax - vx * t, py - ay - vy * t)


def hand_end(angle_deg, length):
    a = math.radians(angle_deg)
    return C + math.sin(a) * length, C - math.cos(a) * length


HOUR = hand_end(90, 6.0)       # three o'clock: straight hands stay crisp at 32 pixels
MINUTE = hand_end(0, 7.6)


def face_ink(x, y):
    """What the face shows at pixel (x, y): 'hand', 'mark', 'dot' or None."""
    if abs(x - C) < 1 and abs(y - C) < 1:
        return "dot"
    if seg_dist(x, y, C, C, *MINUTE) < 0.75 or seg_dist(x, y, C, C, *HOUR) < 1.0:
        return "hand"
    dx, dy = x - C, y - C
    r = math.hypot(dx, dy)
    ang = math.degrees(math.atan2(dx, -dy)) % 360
    near = abs(((ang + 15) % 30) - 15)
    main = round(ang / 30) % 3 == 0
    if main and 9.0 <= r <= 11.6 and near * r * math.pi / 180 < 0.8:
        return "mark"
    if not main and 10.0 <= r <= 11.2 and near * r * math.pi / 180 < 0.7:
        return "mark"
    return None


def pixel(style, x, y):
    """The palette index (None: transparent) at point (x, y) of the 32 x 32
    design, pixel centres at whole numbers. The square parts fill whole cells
    of the grid; the diagonal of the bevel, the marks, the hands and the dot
    are shapes, so a fractional point draws the design finer (icon_png.py)."""
    lo, hi = FRAME
    cx, cy = math.floor(x + 0.5), math.floor(y + 0.5)   # the cell the point lies in
    inside = lo <= cx <= hi and lo <= cy <= hi
    if not inside:
        if style == 3 and lo + 2 <= cx <= hi + 2 and lo + 2 <= cy <= hi + 2:
            return GREY                                    # drop shadow
        return CLEAR
    edge = min(cx - lo, cy - lo, hi - cx, hi - cy)
    if edge < 3:                                           # the frame
        if style == 1:
            return BLACK
        if style == 2:
            return BLACK if edge == 0 else RED
        lit = (x - lo) + (y - lo) < (hi - x) + (hi - y)
        if edge == 0:
            return DARKRED
        if edge == 1:
            return RED if lit else DARKRED
        return DARKRED if lit else RED                     # the inner bevel turns the other way
    if style == 1 and edge == 3:
        return WHITE
    ink = face_ink(x, y)
    if ink == "dot":
        return RED if style > 1 else BLACK
    if ink:
        return BLACK
    if style == 3 and edge == 3 and (cx - lo == 3 or cy - lo == 3):
        return GREY                                        # the face sunk into the frame
    if style == 3 and edge == 3:
        return SILVER
    return WHITE


def draw(style):
    """A 32 x 32 grid of palette indices (None is transparent)."""
    return [[pixel(style, x, y) for x in range(N)] for y in range(N)]


def image(grid, bpp, palette):
    """An icon image: info header with double height, colours, XOR bits, AND mask."""
    def rows(bits_of, bits):
        out = bytearray()
        stride = ((N * bits + 31) // 32) * 4
        for y in range(N - 1, -1, -1):
            acc, n, row = 0, 0, bytearray()
            for x in range(N):
                acc = (acc << bits) | bits_of(grid[y][x])
                n += bits
                if n == 8:
                    row.append(acc)
                    acc, n = 0, 0
            row += b"\0" * (stride - len(row))
            out += row
        return out

    if bpp == 1:
        xor = rows(lambda v: 0 if v in (None, BLACK) else 1, 1)
    else:
        xor = rows(lambda v: 0 if v is None else v, 4)
    mask = rows(lambda v: 1 if v is None else 0, 1)
    head = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, bpp, 0, len(xor) + len(mask), 0, 0, 0, 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return head + table + xor + mask


def main():
    out = sys.argv[1]
    images = [
        (image(draw(1), 1, [(0, 0, 0), (255, 255, 255)]), 2, 1),
        (image(draw(2), 4, VGA), 8, 4),
        (image(draw(3), 4, VGA), 16, 4),
    ]
    ico = struct.pack("<HHH", 0, 1, len(images))
    grp = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for i, (data, colours, bpp) in enumerate(images, 1):
        ico += struct.pack("<BBBBHHII", N, N, colours, 0, 1, bpp, len(data), offset)
        grp += struct.pack("<BBBBHHIH", N, N, colours, 0, 1, bpp, len(data), i)
        offset += len(data)
        with open(os.path.join(out, f"icon{i}.bin"), "wb") as f:
            f.write(data)
    ico += b"".join(d for d, _, _ in images)
    with open(os.path.join(out, "mainicon.ico"), "wb") as f:
        f.write(ico)
    with open(os.path.join(out, "mainicon.grp"), "wb") as f:
        f.write(grp)


if __name__ == "__main__":
    main()
