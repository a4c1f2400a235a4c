#!/usr/bin/env python3
"""Draws the program icon, the clock's own wristwatch (watch.py's case, face,
display window and strap, cut to short strap ends so it fills a square), and
writes it in the forms of a Windows program: an .ico file, one file per image
and the group directories.

From 48 pixels up the icon is watch.py's shapes sampled at the icon's scale.
Below, where a pixel is a tenth of the case, those details are noise: 16, 22,
24 and 32 pixels are drawn from a plainer watch laid out on each size's own
pixel grid (a flat strap without stitches or holes, a plain ring for the
case, no lugs or name, and a wider, taller display window on whole pixels).

Each pixel is the mean of many sample points, its alpha the share of them
that the watch covers (smooth edges): so are the theme's PNGs (icon_png.py)
and the window's icon on Linux. The Windows program's group holds the
32-pixel watch in the palettes of 2, 8 and 16 colours.

usage: icon.py OUTDIR     writes mainicon.ico, mainicon.grp (three 32-pixel
                          images: 2, 8 and 16 colours, icon1.bin..icon3.bin),
                          and mainicon-1x.grp, mainicon-2x.grp, mainicon-3x.grp
                          (32, 64 and 96 pixels of 32 bits, icon-1x.bin..
                          icon-3x.bin: icons 4 to 6), the window's icon on Linux
                          at 1, 2 and 3 times the density
"""
import math
import os
import struct
import sys

import watch

# ---------------------------------------------------------------- full detail

# The part of the watch picture that the icon shows, in watch.py's units: a
# square around the case and crown, the straps cut short before the keeper
# and after the buckle's first hole, their ends rounded and painted as the
# strap's edge. Every position follows watch.py's constants.
VIEW = 168.0                         # side
# centre: the case and the crown beside it balanced
VIEW_X = (watch.crown_rect(watch.CROWN)[0] + watch.CX + watch.R_CASE) / 2
VIEW_Y = watch.CY
STRAP_CX = watch.STRAP_X + watch.STRAP_SHIFT    # the straps' centre line under the case
# from the case's centre to either strap end: the first hole whole and 5
# short of the end (the last 3 are plain leather), within the view
STRAP_END = min(watch.HOLES[0] + 5.0 - watch.CY, VIEW / 2 - 2.0)
END_RADIUS = 9.0                     # the ends' rounded corners
EDGE = (70, 38, 20)                  # watch.py's painted strap edge


def strap_end(x, y):
    """Where the cut strap ends: None inside, 'out' beyond the end, or the
    distance to the end's outline when the point is within 3 units of it."""
    top = y < watch.CY
    d = STRAP_END - abs(y - watch.CY)
    if d < 0:
        return "out"
    hw = watch.strap_half_width(y, top)
    ax = abs(x - STRAP_CX)
    if d < END_RADIUS and ax > hw - END_RADIUS:
        e = END_RADIUS - math.hypot(ax - (hw - END_RADIUS), END_RADIUS - d)
        if e < 0:
            return "out"
        d = min(d, e)
    return d if d < 3.0 else None


def detailed(x, y):
    """The colour at point (x, y) of the watch picture, or None where the
    icon is transparent."""
    dx, dy = x - watch.CX, y - watch.CY
    if math.hypot(dx, dy) < watch.R_CASE or watch.crown(x, y) or watch.lug(x, y):
        return watch.sample(x, y)
    end = strap_end(x, y)
    if end == "out":
        return None
    c = watch.sample(x, y)
    if c is None or end is None:
        return c
    if end < 1.1:
        return EDGE
    # the stitches stop short of the end, as they do at the buckle
    top = y < watch.CY
    hw = watch.strap_half_width(y, top)
    ax = abs(x - STRAP_CX)
    u = x - watch.STRAP_SHIFT                  # watch.py's strap units
    return watch.case_shadow(watch.leather(u, y, ax, hw, hw - ax), u, y)


def render_detailed(size):
    k = max(4, 512 // size)
    unit = VIEW / size
    x0, y0 = VIEW_X - VIEW / 2, VIEW_Y - VIEW / 2
    return supersample(size, k, lambda px, py: detailed(x0 + px * unit, y0 + py * unit))


# ---------------------------------------------------------------- small sizes

# Laid out by hand for each size, in pixels: the case's centre and outer
# radius, the dial's radius, the strap's half width and its ends (top,
# bottom), the display window's glass (whole pixels, about four fifths of
# the dial wide, just below its centre) and whether it has a light rim, and
# the crown on the left.
SMALL = {
    16: dict(c=(8.5, 8.0), case=5.4, dial=4.0, strap=2.6, ends=(0.4, 15.6),
             glass=(6, 8, 11, 10), rim=False, crown=(2.0, 7.0, 3.4, 9.0)),
    22: dict(c=(11.5, 11.0), case=7.6, dial=5.6, strap=3.5, ends=(0.4, 21.6),
             glass=(7, 11, 16, 13), rim=False, crown=(2.4, 9.8, 4.2, 12.2)),
    24: dict(c=(12.5, 12.0), case=8.3, dial=6.1, strap=3.8, ends=(0.4, 23.6),
             glass=(8, 12, 17, 14), rim=False, crown=(2.6, 10.6, 4.5, 13.4)),
    32: dict(c=(16.5, 16.0), case=11.2, dial=8.3, strap=5.1, ends=(0.6, 31.4),
             glass=(10, 16, 23, 18), rim=True, crown=(3.2, 14.4, 5.6, 17.6)),
}
OUTLINE = (48, 52, 62)      # the case's outer edge: keeps it apart from a light background


def simple(g, x, y):
    """The plain watch of one small size at pixel point (x, y), or None."""
    cx, cy = g["c"]
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if r < g["dial"]:
        gx0, gy0, gx1, gy1 = g["glass"]
        if gx0 <= x < gx1 and gy0 <= y < gy1:
            t = (y - gy0) / (gy1 - gy0)
            return watch.mix((30, 46, 40), (12, 20, 17), t)
        if g["rim"] and gx0 - 1 <= x < gx1 + 1 and gy0 - 1 <= y < gy1 + 1:
            return (150, 156, 168) if y >= gy1 or x >= gx1 else (96, 102, 116)
        if r > g["dial"] - 0.55:
            return (34, 40, 56)                        # the dark ring round the dial
        t = r / g["dial"]
        shade = (1.0 - 0.45 * t * t) * (1.0 - 0.08 * (dx + dy) / (1.41 * g["dial"]))
        return watch.scale((48, 92, 168), shade)
    if r < g["case"]:
        if r > g["case"] - 0.6:
            return OUTLINE
        u = (r - g["dial"]) / (g["case"] - g["dial"])
        tilt = -0.5 + 1.2 * u
        return watch.metal(dx / r * tilt, dy / r * tilt, (190, 194, 202))
    x0, y0, x1, y1 = g["crown"]
    if x0 <= x < x1 and y0 <= y < y1:
        t = (y - y0) / (y1 - y0)
        return watch.metal(-0.2, (t - 0.5) * 1.6, (190, 194, 202))
    hw = g["strap"]
    ax = abs(x - cx)
    top, bottom = g["ends"]
    if ax >= hw or not top <= y < bottom:
        return None
    rc = hw * 0.45                                     # rounded ends
    d = min(y - top, bottom - y)
    if d < rc and ax > hw - rc and math.hypot(ax - (hw - rc), rc - d) > rc:
        return None
    shade = 0.6 + 0.4 * math.cos(ax / hw * 1.35) - 0.08 * dx / hw
    c = watch.scale(watch.LEATHER, shade)
    near = r - g["case"]
    if near < 1.0:                                     # the case's shadow on the strap
        c = watch.scale(c, 0.6 + 0.4 * near)
    return c


def render_simple(size):
    g = SMALL[size]
    return supersample(size, 16, lambda px, py: simple(g, px, py))


# ---------------------------------------------------------------- sampling

def supersample(size, k, colour_at):
    """RGBA rows, top first: each pixel the mean colour of k x k sample
    points that colour_at(x, y) covers (x, y in pixels), its alpha their share."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(k):
                y = py + (sy + 0.5) / k
                for sx in range(k):
                    c = colour_at(px + (sx + 0.5) / k, y)
                    if c is None:
                        continue
                    r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
            if covered:
                row += bytes((round(watch.clamp(r / covered, 0, 255)), round(watch.clamp(g / covered, 0, 255)),
                              round(watch.clamp(b / covered, 0, 255)), round(255 * covered / (k * k))))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def render(size):
    """The icon at size x size pixels as RGBA rows, top first."""
    return render_simple(size) if size in SMALL else render_detailed(size)


# ---------------------------------------------------------------- Windows forms

# The program's group: three 32-pixel images of palettes, for displays of
# 2, 8 and 16 colours, each the 32-pixel watch quantised to its palette and
# its mask where the watch covers less than half a pixel. Then, outside the
# Windows program, one 32-bit image with alpha a group for the window's
# icon on Linux: at the layout's size and for denser screens.
N = 32
# the 16 colours every display of 4 bits per pixel has
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, OLIVE, NAVY, SILVER, GREY, RED, BLUE, WHITE = 0, 1, 3, 4, 7, 8, 9, 12, 15
# the eight a display of 8 colours shows of the watch: its steel, its blue
# dial, its brown strap and the dark window
EIGHT = (BLACK, MAROON, OLIVE, NAVY, SILVER, GREY, BLUE, WHITE)
# of the sixteen, the watch's own tones, the strap lit in red rather than
# olive; the greens, teals and purples would only add noise to its dial
SHADES = (BLACK, MAROON, NAVY, SILVER, GREY, RED, BLUE, WHITE)
SATURATE = 2.0     # how much vivid() strengthens the colours before the palette
DIFFUSE = 0.5      # the share of each pixel's error the 16-colour image passes on
DENSER = ((1, 32), (2, 64), (3, 96))   # the window's icons on Linux: density, pixels


def covered(rows):
    """Whether the watch covers at least half of each pixel, top row first."""
    return [[row[4 * x + 3] >= 128 for x in range(N)] for row in rows]


def nearest(c, allowed):
    return min(allowed, key=lambda i: sum((a - b) ** 2 * w for a, b, w in zip(c, VGA[i], (3, 4, 2))))


def vivid(c, k=SATURATE):
    """c with its colour strengthened: the fixed palette has no muted blue
    or brown, and the nearest colour to the dial's or the strap's would be
    a grey."""
    luma = 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]
    return [watch.clamp(luma + k * (v - luma), 0, 255) for v in c]


def quantise(rows, allowed, diffuse):
    """Palette indices (None: transparent) of the RGBA rows: the nearest
    allowed colour, part of the error spread to the covered neighbours
    (Floyd and Steinberg) when diffuse is set, so shading survives."""
    inside = covered(rows)
    err = [[[0.0] * 3 for _ in range(N + 2)] for _ in range(N + 1)]
    out = [[None] * N for _ in range(N)]
    for y in range(N):
        for x in range(N):
            if not inside[y][x]:
                continue
            c = [v + e for v, e in zip(vivid(rows[y][4 * x:4 * x + 3]), err[y][x + 1])]
            i = nearest(c, allowed)
            out[y][x] = i
            if diffuse:
                e = [(c[k] - VGA[i][k]) * diffuse for k in range(3)]
                for dx, dy, w in ((1, 0, 7), (-1, 1, 3), (0, 1, 5), (1, 1, 1)):
                    for k in range(3):
                        err[y + dy][x + 1 + dx][k] += e[k] * w / 16
    return out


def silhouette():
    """The black and white image: the watch black, its dial white with the
    display window black in it (None: transparent)."""
    g = SMALL[N]
    cx, cy = g["c"]
    gx0, gy0, gx1, gy1 = g["glass"]
    inside = covered(render(N))
    out = [[None] * N for _ in range(N)]
    for y in range(N):
        for x in range(N):
            if not inside[y][x]:
                continue
            px, py = x + 0.5, y + 0.5
            in_dial = math.hypot(px - cx, py - cy) < g["dial"] - 0.6
            in_glass = gx0 <= px < gx1 and gy0 <= py < gy1
            out[y][x] = WHITE if in_dial and not in_glass else BLACK
    return out


def palette_image(grid, bpp, palette):
    """An icon image: info header of double height, colour table, the colour
    bitmap bottom-up and the mask; hidden pixels are black in the bitmap."""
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


def bitmap_image(size, rows):
    """A 32-bit icon image: info header of double height, the colour bitmap
    bottom-up with alpha, and the mask hiding what the watch does not cover."""
    xor, mask = bytearray(), bytearray()
    stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):
        row = rows[y]
        bits = bytearray(stride)
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            xor += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    head = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return head + bytes(xor) + bytes(mask)


def entry(size, colours, bpp, data):
    """A directory entry's common part: width and height, colour count,
    reserved, planes, bits per pixel, bytes."""
    return struct.pack("<BBBBHHI", size, size, colours, 0, 1, bpp, len(data))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    out = sys.argv[1]
    rows = render(N)
    images = [
        (palette_image(silhouette(), 1, [(0, 0, 0), (255, 255, 255)]), 2, 1),
        (palette_image(quantise(rows, EIGHT, 0), 4, VGA), 8, 4),
        (palette_image(quantise(rows, SHADES, DIFFUSE), 4, VGA), 16, 4),
    ]
    ico = grp = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for ident, (data, colours, bpp) in enumerate(images, 1):
        ico += entry(N, colours, bpp, data) + struct.pack("<I", offset)
        grp += entry(N, colours, bpp, data) + struct.pack("<H", ident)
        offset += len(data)
        write(os.path.join(out, f"icon{ident}.bin"), data)
    write(os.path.join(out, "mainicon.ico"), ico + b"".join(d for d, _, _ in images))
    write(os.path.join(out, "mainicon.grp"), grp)
    for ident, (scale, size) in enumerate(DENSER, len(images) + 1):
        data = bitmap_image(size, render(size))
        write(os.path.join(out, f"icon-{scale}x.bin"), data)
        write(os.path.join(out, f"mainicon-{scale}x.grp"),
              struct.pack("<HHH", 0, 1, 1) + entry(size, 0, 32, data) + struct.pack("<H", ident))


if __name__ == "__main__":
    main()
