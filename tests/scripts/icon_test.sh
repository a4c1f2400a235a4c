#!/bin/bash
# The program icon as committed: every PNG of the desktop's theme is its size
# with alpha and a smoothed edge; the scalable SVG is well-formed and renders
# to the same watch as the 256-pixel PNG; the program's icon group lists
# three 32-pixel images of 2, 8 and 16 colours, each masked where the
# 32-pixel PNG covers at least half a pixel, the .ico the same images; the
# window's icon on Linux at 1, 2 and 3 times the density is the PNG of its
# size, 32 bits with alpha; and no icon image that no group names. $1 = source dir. Needs python3, imagemagick, xmllint and
# rsvg-convert (installed by the Makefile).
set -u
SRC=$1
RES=$SRC/resources
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
FAILS=0
fail() { echo "FAIL: $*" >&2; FAILS=$((FAILS + 1)); }
for t in python3 convert identify xmllint rsvg-convert; do
  command -v $t >/dev/null || { echo "icon_test: $t not found" >&2; exit 1; }
done

for s in 16 22 24 32 48 64 128 256; do
  png=$RES/icons/icon-$s.png
  got=$(identify -format '%m %wx%h %[channels]' "$png" 2>/dev/null)
  [ "$got" = "PNG ${s}x${s} srgba" ] || fail "icon-$s.png: '$got', not a ${s}x${s} PNG with alpha"
  convert "$png" -depth 8 "rgba:$TMP/icon-$s.rgba" || fail "icon-$s.png does not decode"
done

svg=$RES/icons/icon.svg
out=$(xmllint --noout "$svg" 2>&1) || fail "icon.svg is not well-formed XML: $out"
[ "$(xmllint --xpath 'name(/*)' "$svg" 2>/dev/null)" = svg ] || fail "icon.svg's root is no svg element"
if rsvg-convert -w 256 -h 256 -o "$TMP/svg.png" "$svg" 2>"$TMP/rsvg.err"; then
  convert "$TMP/svg.png" -depth 8 "rgba:$TMP/svg.rgba"
else
  fail "rsvg-convert cannot render icon.svg: $(cat "$TMP/rsvg.err")"
fi

python3 - "$RES" "$TMP" <<'EOF' || FAILS=$((FAILS + 1))
import os
import re
import struct
import sys

res, tmp = sys.argv[1], sys.argv[2]
fails = []
def fail(m):
    fails.append(m)
    print("FAIL:", m, file=sys.stderr)

def rgba(name):
    with open(os.path.join(tmp, name), "rb") as f:
        return f.read()

# The PNGs: a partly covered edge at every size, many such pixels at 128
# and 256; the corners clear and the dial's centre opaque.
for s in (16, 22, 24, 32, 48, 64, 128, 256):
    try:
        px = rgba(f"icon-{s}.rgba")
    except OSError:
        continue
    alpha = px[3::4]
    partial = sum(1 for a in alpha if 0 < a < 255)
    if partial < (2 * s if s >= 128 else s):
        fail(f"icon-{s}.png: {partial} partly transparent pixels, no smoothed edge")
    if alpha[0] or alpha[s - 1] or alpha[-1] or alpha[-s]:
        fail(f"icon-{s}.png: a corner is not transparent")
    if alpha[s * (s * 2 // 5) + s // 2] != 255:
        fail(f"icon-{s}.png: the dial is not opaque")

# The SVG draws the watch of the 256-pixel PNG: the same outline.
try:
    a, b = rgba("svg.rgba")[3::4], rgba("icon-256.rgba")[3::4]
    both = sum(1 for x, y in zip(a, b) if x > 127 and y > 127)
    either = sum(1 for x, y in zip(a, b) if x > 127 or y > 127)
    if either == 0 or both / either < 0.9:
        fail(f"icon.svg's outline differs from icon-256.png's ({both} of {either} pixels shared)")
except OSError:
    pass

def read(path):
    with open(os.path.join(res, path), "rb") as f:
        return f.read()

def directory(data, entry):
    """(width, height, colours, planes, bpp, bytes, id or offset) of each entry."""
    _, kind, count = struct.unpack_from("<HHH", data)
    if kind != 1:
        fail("an icon directory not of type 1")
    fmt = "<BBBBHHI" + ("H" if entry == 14 else "I")
    if len(data) != 6 + entry * count + (0 if entry == 14 else sum(
            struct.unpack_from(fmt, data, 6 + entry * i)[6] for i in range(count))):
        fail(f"an icon directory of {len(data)} bytes for {count} entries")
    out = []
    for i in range(count):
        w, h, colours, reserved, planes, bpp, size, last = struct.unpack_from(fmt, data, 6 + entry * i)
        if reserved:
            fail("a directory entry's reserved byte is set")
        out.append((w, h, colours, planes, bpp, size, last))
    return out

def same_pixels(size, image):
    """A 32-bit icon bitmap against the PNG of its size, pixel for pixel."""
    head = struct.unpack_from("<IiiHHI", image)
    if head != (40, size, 2 * size, 1, 32, 0):
        return f"header {head}"
    png = rgba(f"icon-{size}.rgba")
    for y in range(size):
        row = image[40 + 4 * size * (size - 1 - y):][:4 * size]
        want = b"".join(bytes((png[i + 2], png[i + 1], png[i], png[i + 3]))
                        for i in range(4 * size * y, 4 * size * (y + 1), 4))
        if row != want:
            return f"row {y} differs"
    return None

groups = {}
for grp in ("mainicon.grp", "mainicon-1x.grp", "mainicon-2x.grp", "mainicon-3x.grp"):
    groups[grp] = directory(read(grp), 14)
program = groups["mainicon.grp"]
want = [(32, 32, 2, 1, 1, 304, 1), (32, 32, 8, 1, 4, 744, 2), (32, 32, 16, 1, 4, 744, 3)]
if program != want:
    fail(f"the program's group is {program}, not {want}")
if len(read("mainicon.grp")) != 48:
    fail("the program's group is not 48 bytes")
for grp, size in (("mainicon-1x.grp", 32), ("mainicon-2x.grp", 64), ("mainicon-3x.grp", 96)):
    if [e[0] for e in groups[grp]] != [size]:
        fail(f"{grp} lists {[e[0] for e in groups[grp]]}, not the one {size}-pixel image")

def paletted(image, bpp):
    """Header check of a 32-pixel paletted icon image; its mask, top row first."""
    head = struct.unpack_from("<IiiHHI", image)
    if head != (40, 32, 64, 1, bpp, 0):
        fail(f"a {bpp}-bit image's header is {head}")
    at = 40 + 4 * (1 << bpp) + 32 * (4 if bpp == 1 else 16)
    return [[image[at + 4 * (31 - y) + x // 8] >> (7 - x % 8) & 1 for x in range(32)] for y in range(32)]

listed = {}
for line in read("resources.list").decode().splitlines():
    f = line.split()
    if f and not f[0].startswith("#") and f[0] == "ICON":
        listed[int(f[1])] = f[2].removeprefix("resources/")
named = {}
for grp, entries in groups.items():
    for w, h, colours, planes, bpp, size, ident in entries:
        s = w or 256
        if ident in named:
            fail(f"icon {ident} in two entries")
        named[ident] = s
        if grp != "mainicon.grp" and (w, h, colours, planes, bpp) != (s % 256, s % 256, 0, 1, 32):
            fail(f"{grp}: the {s}-pixel entry is {(w, h, colours, planes, bpp)}, not 32 bits")
        if ident not in listed:
            fail(f"{grp}: icon {ident} is not in resources.list")
            continue
        image = read(listed[ident])
        if len(image) != size:
            fail(f"{grp}: icon {ident}: {len(image)} bytes, the entry says {size}")
        if grp == "mainicon.grp":
            try:
                alpha = rgba("icon-32.rgba")[3::4]
            except OSError:
                continue
            mask = paletted(image, bpp)
            wrong = sum(1 for y in range(32) for x in range(32) if mask[y][x] != (alpha[32 * y + x] < 128))
            if wrong:
                fail(f"icon {ident}: {wrong} pixels masked otherwise than the 32-pixel watch covers them")
        elif s in (32, 64):
            why = same_pixels(s, image)
            if why:
                fail(f"icon {ident} is not icon-{s}.png: {why}")
if sorted(listed) != sorted(named):
    fail(f"resources.list's icons {sorted(listed)}, the groups name {sorted(named)}")
files = sorted(n for n in os.listdir(res) if re.fullmatch(r"icon.*\.bin", n))
if files != sorted(listed.values()):
    fail(f"icon images {files}, resources.list lists {sorted(listed.values())}")

# The .ico file: the program group's images, in its order.
ico = read("mainicon.ico")
entries = directory(ico, 16)
for (w, h, c, p, bpp, size, offset), g in zip(entries, groups["mainicon.grp"]):
    if (w, h, c, p, bpp, size) != g[:6] or ico[offset:offset + size] != read(listed[g[6]]):
        fail(f"mainicon.ico's {w or 256}-pixel image is not the group's")
if len(entries) != len(groups["mainicon.grp"]):
    fail("mainicon.ico holds other images than the group")
print(f"icon groups {[len(g) for g in groups.values()]} images, {len(named)} images named, {len(files)} files")
sys.exit(1 if fails else 0)
EOF

[ $FAILS -eq 0 ] && echo "icon_test: all passed" || { echo "icon_test: $FAILS failed" >&2; exit 1; }
