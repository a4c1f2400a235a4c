#!/usr/bin/env python3
"""Draws the wristwatch picture of the clock window and writes it as a
154 x 240, 24-bit, bottom-up BMP; with --scale N, the same watch drawn for
a screen of N times the density, 154 N x 240 N, from the same shapes (not an
enlarged copy), with the same key colour and the display window at N times
its place.

The window takes its shape from this picture: every pixel that is exactly the
key colour (36, 36, 36) becomes transparent, so the key appears only in the
background around the watch, and no colour inside the watch falls into the
key's 5-6-5 cell either (a 16-bit display would punch holes there otherwise).
The face carries no hands and no hour marks: the readout that stands over
the display window is the watch's time, and a dial showing one of its own
would contradict it. Every shape is evaluated at 4 x 4 samples per pixel for smooth edges.

usage: watch.py [--scale N] OUT.bmp [PREVIEW.ppm]
"""
import math
import struct
import sys

BASE_W, BASE_H = 154, 240
W, H = BASE_W, BASE_H       # of the picture being drawn: BASE times the scale
SCALE = 1
KEY = (36, 36, 36)
SS = 4                      # samples per pixel along each axis

# The readout stands at (53, 129) and grows to the right with its text: 48
# pixels for a 24-hour time, up to 73 for a 12-hour one with a designator of
# up to four characters ("AM", "ÖÖ", "a.m.", "N.U."; 146 at twice the
# density). The display window is wide enough for all of them, and the dial
# is centred on it, so the watch stands right of the picture's middle and
# wears its crown on the left.
DISP = (53.0, 129.0, 127.0, 142.0)   # display window: cols 53-126, rows 129-141
FRAME = (50.0, 126.0, 130.0, 145.0)  # its dark bezel
CX, CY = 90.0, 133.0        # centre of the case and dial, the display window a little below it
R_CASE = 59.0               # outer edge of the case
R_BEZEL = 54.0              # bezel sits inside the case rim
R_REHAUT = 48.5             # dark ring between bezel and dial
R_DIAL = 47.0
# The straps are drawn about their own centre line and moved under the case.
STRAP_X = 77.0
STRAP_SHIFT = CX - STRAP_X
LUG_REACH = 72.0            # from the centre to the lugs' ends
LUG_X, LUG_LEN = 28.0, 34.0 # the lugs' centre lines from the case's, and their length
# The crown's stem tube and knurled crown: x from the case's left edge, y
# from the centre line.
STEM = (-2.0, -4.5, 4.0, 4.5)
CROWN = (-8.5, -8.5, 0.0, 8.5)
HOLES = (210.0, 218.0, 226.0)        # the buckle tongue's holes in the bottom strap
LIGHT = (-0.45, -0.6, 0.66)          # from the upper left, towards the viewer

_l = math.sqrt(sum(c * c for c in LIGHT))
LIGHT = tuple(c / _l for c in LIGHT)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def mix(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def scale(c, f):
    return (c[0] * f, c[1] * f, c[2] * f)


def hash2(ix, iy):
    """Deterministic noise in [0, 1) for integer lattice points."""
    h = (ix * 374761393 + iy * 668265263) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def value_noise(x, y):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = x - ix, y - iy
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    a, b = hash2(ix, iy), hash2(ix + 1, iy)
    c, d = hash2(ix, iy + 1), hash2(ix + 1, iy + 1)
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy


def metal(nx, ny, base=(186, 190, 198), shine=1.0):
    """Polished steel for a surface normal with screen components nx, ny."""
    nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    d = nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]
    # half vector between light and viewer for the highlight
    hx, hy, hz = LIGHT[0], LIGHT[1], LIGHT[2] + 1.0
    hl = math.sqrt(hx * hx + hy * hy + hz * hz)
    s = clamp((nx * hx + ny * hy + nz * hz) / hl) ** 40 * shine
    # steel mirrors its surroundings: a dark band under a bright horizon
    env = 0.55 + 0.45 * math.tanh(4.0 * (d - 0.45))
    f = 0.38 + 0.62 * env
    return (clamp(base[0] * f / 255 + s) * 255, clamp(base[1] * f / 255 + s) * 255,
            clamp(base[2] * f / 255 + s) * 255)


# ---------------------------------------------------------------- dial

# 3 x 5 letters for the maker's name under 12
FONT = {
    'V': ("10001", "10001", "01010", "01010", "00100"),
    'E': ("111", "100", "110", "100", "111"),
    'L': ("100", "100", "100", "100", "111"),
    'M': ("10001", "11011", "10101", "10001", "10001"),
    'O': ("111", "101", "101", "101", "111"),
    'R': ("110", "101", "110", "101", "101"),
    'A': ("010", "101", "111", "101", "101"),
}
LOGO = "VELMORA"
LOGO_Y = CY - 29.5
LOGO_SCALE = 1.0


def logo_width():
    return sum(len(FONT[c][0]) + 1 for c in LOGO) - 1


def in_logo(x, y):
    gy = (y - LOGO_Y) / LOGO_SCALE
    if not 0 <= gy < 5:
        return False
    gx = (x - (CX - logo_width() * LOGO_SCALE / 2)) / LOGO_SCALE
    if gx < 0:
        return False
    for c in LOGO:
        w = len(FONT[c][0])
        if gx < w:
            return FONT[c][int(gy)][int(gx)] == '1'
        gx -= w + 1
        if gx < 0:
            return False
    return False


def in_rect(x, y, r, radius=0.0):
    x0, y0, x1, y1 = r
    if not (x0 <= x < x1 and y0 <= y < y1):
        return False
    if radius <= 0:
        return True
    cx = clamp(x, x0 + radius, x1 - radius)
    cy = clamp(y, y0 + radius, y1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def display(x, y):
    """The recessed digital window and its bezel, or None outside it."""
    if not in_rect(x, y, FRAME, 3.0):
        return None
    if in_rect(x, y, DISP):
        # dark LCD glass, a touch lighter towards the top
        t = (y - DISP[1]) / (DISP[3] - DISP[1])
        return mix((22, 34, 30), (10, 16, 14), t)
    # bevel: upper and left walls in shadow, lower and right walls catch light
    x0, y0, x1, y1 = FRAME
    dl, dt, dr, db = x - x0, y - y0, x1 - x, y1 - y
    m = min(dl, dt, dr, db)
    if m < 0.8:
        return (70, 76, 88)                     # polished outer lip
    if m == db or m == dr:
        return (58, 62, 72)
    return (14, 18, 26)


R_FLANGE = 42.5                      # sloped outer ring of the dial with the minute scale


def dial(x, y, dx, dy, r):
    """A digital watch's face: no hands and no hour marks, since the display
    window shows the time; nothing on the dial reads as a time of its own."""
    c = display(x, y)
    if c:
        return c
    if r >= R_FLANGE:
        # flange sloping up to the rehaut, with sixty fine marks
        t = (r - R_FLANGE) / (R_DIAL - R_FLANGE)
        col = scale((36, 62, 112), 0.8 + 0.25 * t - 0.08 * (dx + dy) / (1.41 * r))
        if R_FLANGE + 1.3 <= r <= R_DIAL - 0.8:
            ang = math.degrees(math.atan2(dx, -dy)) % 360.0
            frac = (ang / 6.0) % 1.0
            if min(frac, 1.0 - frac) * r * math.radians(6.0) < 0.33:
                return (176, 186, 206)
        return col
    if r >= R_FLANGE - 0.9:                     # polished ring at the flange's foot
        return metal(dx / r * 0.4, dy / r * 0.4, (170, 180, 204), 0.5)
    if in_logo(x, y):
        return metal(0.0, -0.25, (226, 228, 234))
    if in_logo(x - 0.7, y - 0.9):               # the applied letters' shadow
        shadow = 0.55
    else:
        shadow = 1.0
    # fume blue: bright in the middle, smoky towards the rim, a soft light
    # from the upper left, and fine concentric turning
    t = r / R_FLANGE
    shade = 1.0 - 0.5 * t * t
    shade *= 1.0 - 0.07 * (dx + dy) / (1.41 * R_FLANGE)
    shade *= 1.0 - 0.04 * clamp(r / 12.0) * (0.5 + 0.5 * math.cos(r / 2.6 * 2.0 * math.pi))
    col = scale((42, 82, 152), shade * shadow)
    # reflection of the crystal: a soft crescent in the upper left
    gx, gy = dx + 14, dy + 16
    g = math.sqrt(gx * gx + gy * gy)
    if r < R_DIAL - 1 and g > 44 and dx + dy < -20:
        col = mix(col, (255, 255, 255), 0.10 * clamp((g - 44) / 4))
    return col


# ---------------------------------------------------------------- case

def case(x, y, dx, dy, r):
    if r < R_DIAL:
        return dial(x, y, dx, dy, r)
    ux, uy = dx / r, dy / r
    if r < R_REHAUT:
        return (44, 48, 60)                    # shadowed inner ring
    if r < R_BEZEL:
        # domed polished bezel
        t = (r - R_REHAUT) / (R_BEZEL - R_REHAUT)
        tilt = -0.75 + 1.5 * t
        c = metal(ux * tilt, uy * tilt, (196, 200, 208))
        if t > 0.55:                           # coin edge: fine flutes round the rim
            flute = math.cos(math.atan2(dy, dx) * 120)
            c = scale(c, 0.86 + 0.14 * flute)
        return c
    # case rim, brushed: rising slope outside the bezel's edge
    t = (r - R_BEZEL) / (R_CASE - R_BEZEL)
    if t < 0.12:
        return (78, 82, 92)                    # groove between bezel and case
    tilt = 0.1 + 0.8 * t
    c = metal(ux * tilt, uy * tilt, (168, 172, 180), 0.5)
    grain = 0.94 + 0.06 * hash2(int(math.atan2(dy, dx) * 180), int(r * 3))
    return scale(c, grain)


def crown(x, y):
    """At 9 o'clock: the right of the picture has no room beside the case."""
    e = CX - R_CASE                                          # the case's left edge
    sx0, sy0, sx1, sy1 = crown_rect(STEM)
    if in_rect(x, y, (sx0, sy0, sx1, sy1)):                 # stem tube
        t = (y - sy0) / (sy1 - sy0)
        return metal(0, (t - 0.5) * 1.6, (170, 174, 182))
    x0, y0, x1, y1 = crown_rect(CROWN)
    if in_rect(x, y, (x0, y0, x1, y1), 2.2):
        t = (y - y0) / (y1 - y0)
        c = metal(-0.2, (t - 0.5) * 1.7, (190, 194, 202))
        if (y - y0) % 2.0 < 0.7 and x < e - 1.0:           # knurling
            c = scale(c, 0.62)
        return c
    return None


def crown_rect(r):
    """One of the crown's rectangles (STEM, CROWN) in the picture's units."""
    e = CX - R_CASE
    return (e + r[0], CY + r[1], e + r[2], CY + r[3])


def lug(x, y):
    """Four lugs flaring out of the case, bevelled ends towards the strap."""
    for xc in (CX - LUG_X, CX + LUG_X):
        for top in (True, False):
            d = (y - CY + LUG_REACH) if top else (CY + LUG_REACH - y)   # distance from the lug's end
            if not 0.0 <= d <= LUG_LEN:
                continue
            hw = 4.0 + 1.6 * clamp((d - 4.0) / 22.0)
            ax = x - xc
            if abs(ax) > hw:
                continue
            if d < 4.0 and ax * ax + (4.0 - d) ** 2 > 16.0:
                continue
            t = ax / hw
            ny = -0.3 if top else 0.3
            if d < 3.0:
                return metal(t * 0.7, ny * 2.5, (170, 174, 182))
            return metal(t * 0.8, ny, (182, 186, 194))
    return None


# ---------------------------------------------------------------- strap

LEATHER = (128, 72, 38)


def strap_half_width(y, top):
    # 46 wide at the lugs, 42 at the far ends
    t = clamp((CY - 52.0 - y) / (CY - 62.0)) if top else clamp((y - CY - 54.0) / (179.5 - CY))
    return 23.0 - 2.0 * t


def leather(x, y, ax, hw, sd):
    """Padded leather: rounded across, fine grain, dark painted edge."""
    u = clamp(ax / hw)
    shade = 0.55 + 0.45 * math.cos(u * 1.35) - 0.1 * (x - STRAP_X) / hw
    grain = 0.93 + 0.07 * value_noise(x * 1.7, y * 1.7) + 0.04 * (hash2(int(x * 2), int(y * 2)) - 0.5)
    c = scale(LEATHER, shade * grain)
    if sd < 1.1:                                # painted edge
        c = (70, 38, 20)
    return c


def stitch(sd, t):
    return abs(sd - 3.6) < 0.62 and (t % 4.0) < 2.6


def case_shadow(c, x, y):
    """Darkens the strap close to the case, lugs and keeper that stand above it."""
    dx, dy = x + STRAP_SHIFT - CX, y - CY
    d = math.sqrt(dx * dx + dy * dy) - R_CASE
    f = 1.0
    if d < 6.0:
        f = min(f, 0.5 + 0.5 * clamp(d / 6.0))
    return scale(c, f)


def top_strap(x, y):
    if not 7.0 <= y <= CY - 50.0:
        return None
    ax = abs(x - STRAP_X)
    # buckle frame at the end of the strap
    if in_rect(x, y, (49.5, 7.0, 104.5, 21.0), 6.0 if y < 14.0 else 2.5):
        inner = in_rect(x, y, (54.0, 10.5, 100.0, 17.5), 3.0 if y < 14.0 else 1.0)
        if not inner:
            fy = 14.0
            ny = clamp((y - fy) / 7.0, -1, 1) * 0.5
            nx = clamp((x - STRAP_X) / 27.0, -1, 1) * 0.5
            # bar thickness: round profile
            if y < 10.5:
                ny = (y - 8.75) / 1.75 * 0.8
            elif y >= 17.5:
                ny = (y - 19.25) / 1.75 * 0.8
            elif x < 54.0:
                nx = (x - 51.75) / 2.25 * 0.8
            else:
                nx = (x - 102.25) / 2.25 * 0.8
            return metal(nx, ny, (200, 196, 186))
        if abs(x - STRAP_X) < 1.4:                          # tongue
            return metal((x - STRAP_X) / 1.4 * 0.8, 0.0, (196, 192, 182))
        if abs(x - STRAP_X - 1.2) < 1.4:                    # and its shadow
            return scale(leather(x, y, ax, 21.0, 5.0), 0.35)
        # folded-back strap under the frame
        c = leather(x, y, ax, 21.0, 5.0)
        return scale(c, 0.55)
    hw = strap_half_width(y, True)
    if ax > hw or y < 16.0:
        return None
    sd = hw - ax
    if in_rect(x, y, (51.5, 25.0, 102.5, 31.0), 1.5):       # keeper loop
        t = (y - 25.0) / 6.0
        c = scale(LEATHER, 0.55 + 0.5 * math.sin(t * math.pi) * (1.0 - 0.15 * (x - STRAP_X) / 25))
        if abs(x - 52.0) < 1.0 or abs(x - 102.0) < 1.0:
            c = (70, 38, 20)
        return c
    c = leather(x, y, ax, hw, sd)
    if y > 33.0 and stitch(sd, y):
        c = (232, 214, 176)
    if 31.0 <= y < 33.0:                        # the keeper's shadow
        c = scale(c, 0.6)
    if y < 22.0:                                # the frame's shadow
        c = scale(c, 0.6)
    return case_shadow(c, x, y)


def bottom_strap(x, y):
    if not CY + 50.0 <= y <= 233.5:
        return None
    ax = abs(x - STRAP_X)
    hw = strap_half_width(y, False)
    # rounded tip: a rounded rectangle end with radius 13
    rc = 13.0
    tip_c = 233.5 - rc
    if y > tip_c:
        cxr = hw - rc
        ex = max(ax - cxr, 0.0)
        ey = y - tip_c
        dist = math.sqrt(ex * ex + ey * ey)
        if dist > rc:
            return None
        sd = rc - dist if ax > cxr else min(rc - dist, hw - ax)
    else:
        if ax > hw:
            return None
        sd = hw - ax
    c = leather(x, y, ax, hw, sd)
    if stitch(sd, y + ax):
        c = (232, 214, 176)
    # holes for the buckle's tongue
    for hy in HOLES:
        e = ((x - STRAP_X) / 2.1) ** 2 + ((y - hy) / 1.8) ** 2
        if e < 1.0:
            c = (26, 14, 8) if y < hy + 0.9 else (48, 26, 12)
        elif e < 1.9 and y > hy:
            c = scale(c, 1.22)                 # lit lower rim
        elif e < 1.9:
            c = scale(c, 0.78)
    return case_shadow(c, x, y)


# ---------------------------------------------------------------- scene

def sample(x, y):
    dx, dy = x - CX, y - CY
    r = math.sqrt(dx * dx + dy * dy)
    if r < R_CASE:
        return case(x, y, dx, dy, r)
    c = crown(x, y)
    if c:
        return c
    c = lug(x, y)
    if c:
        return c
    c = top_strap(x - STRAP_SHIFT, y)
    if c:
        return c
    return bottom_strap(x - STRAP_SHIFT, y)


def in_key_cell(c):
    return (c[0] >> 3, c[1] >> 2, c[2] >> 3) == (KEY[0] >> 3, KEY[1] >> 2, KEY[2] >> 3)


def render():
    img = [[KEY] * W for _ in range(H)]
    cover = [[0.0] * W for _ in range(H)]
    n = SS * SS
    for py in range(H):
        for px in range(W):
            acc = [0.0, 0.0, 0.0]
            hit = 0
            for sy in range(SS):
                for sx in range(SS):
                    c = sample((px + (sx + 0.5) / SS) / SCALE, (py + (sy + 0.5) / SS) / SCALE)
                    if c is None:
                        c = KEY
                    else:
                        hit += 1
                    acc[0] += c[0]
                    acc[1] += c[1]
                    acc[2] += c[2]
            if hit:
                img[py][px] = tuple(int(round(clamp(v / n, 0, 255))) for v in acc)
                cover[py][px] = hit / n
    return img, cover


def keep_key_out(img, cover):
    """Edge pixels whose blend lands in the key's 16-bit cell join the
    background if they touch it; any other such pixel is lifted out of the cell."""
    for y in range(H):
        for x in range(W):
            c = img[y][x]
            if cover[y][x] == 0.0 or not in_key_cell(c):
                continue
            touches = any(0 <= x + ox < W and 0 <= y + oy < H and cover[y + oy][x + ox] == 0.0
                          for ox, oy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            if touches and cover[y][x] < 0.5:
                img[y][x] = KEY
                cover[y][x] = 0.0
            else:
                img[y][x] = (max(c[0], 44), max(c[1], 44), max(c[2], 44))


def check(img):
    """The background must reach the border everywhere and keep a margin of
    5 pixels at the base size."""
    margin = 5 * SCALE
    seen = [[False] * W for _ in range(H)]
    stack = [(x, y) for x in range(W) for y in (0, H - 1)] + [(x, y) for y in range(H) for x in (0, W - 1)]
    while stack:
        x, y = stack.pop()
        if 0 <= x < W and 0 <= y < H and not seen[y][x] and img[y][x] == KEY:
            seen[y][x] = True
            stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    for y in range(H):
        for x in range(W):
            c = img[y][x]
            if c == KEY and not seen[y][x]:
                sys.exit(f"watch.py: key colour enclosed at {x},{y}")
            if c != KEY and in_key_cell(c):
                sys.exit(f"watch.py: colour {c} at {x},{y} would vanish at 16 bits")
            if c != KEY and (x < margin or y < margin or x >= W - margin or y >= H - margin):
                sys.exit(f"watch.py: watch reaches the margin at {x},{y}")


def write_bmp(path, img):
    stride = (W * 3 + 3) & ~3
    body = bytearray()
    for y in range(H - 1, -1, -1):
        row = bytearray()
        for r, g, b in img[y]:
            row += bytes((b, g, r))
        row += b"\0" * (stride - len(row))
        body += row
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(body), 2834, 2834, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + body)


def write_ppm(path, img):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (W, H))
        f.write(bytes(v for row in img for c in row for v in c))


def main():
    global SCALE, W, H
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "--scale":
        SCALE = int(args[1])
        if SCALE < 1:
            sys.exit("watch.py: the scale is a positive integer")
        args = args[2:]
    if not 1 <= len(args) <= 2:
        sys.exit(__doc__)
    W, H = BASE_W * SCALE, BASE_H * SCALE
    img, cover = render()
    keep_key_out(img, cover)
    check(img)
    write_bmp(args[0], img)
    if len(args) > 1:
        write_ppm(args[1], img)


if __name__ == "__main__":
    main()
