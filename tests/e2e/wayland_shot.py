#!/usr/bin/env python3
"""What a compositor's screenshot (grim -t ppm) shows of the watch.

  wayland_shot.py find SHOT BMP BG
      prints "X Y" where the watch picture's top-left is on the screen: the
      changed pixels' bounding box, less the picture's own ink margins; exit 1
      when the screen is all background.
  wayland_shot.py check SHOT BMP BG X Y LL LT LR LB
      with the picture's top-left at X, Y: every pixel outside the picture's
      non-key pixels shows the background BG (rrggbb), every non-key pixel
      outside the readout's rectangle LL LT LR LB (picture coordinates)
      shows the picture's colour exactly; prints the counts; exit 0 when both hold.

The key colour is the picture's bottom-left pixel, as the picture control
takes it; BMP is the uncompressed 24-bit picture the program embeds.
"""
import struct
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, i = [], 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit("%s: not an 8-bit P6 picture" % path)
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[i + 1:i + 1 + w * h * 3]


def read_bmp(path):
    d = open(path, "rb").read()
    off = struct.unpack_from("<I", d, 10)[0]
    w, h, _, bpp = struct.unpack_from("<iiHH", d, 18)
    step = bpp // 8
    row = (w * step + 3) & ~3
    px = {}
    for y in range(abs(h)):
        src = (abs(h) - 1 - y) if h > 0 else y
        for x in range(w):
            b, g, r = d[off + src * row + x * step:off + src * row + x * step + 3]
            px[x, y] = bytes((r, g, b))
    return w, abs(h), px


def ink(bmp):
    w, h, px = bmp
    key = px[0, h - 1]
    return {p: c for p, c in px.items() if c != key}


def main():
    mode, shot, bmp_path, bg = sys.argv[1:5]
    sw, sh, screen = read_ppm(shot)
    bg = bytes.fromhex(bg)
    bmp = read_bmp(bmp_path)
    watch = ink(bmp)
    at = lambda x, y: screen[(y * sw + x) * 3:(y * sw + x) * 3 + 3]
    if mode == "find":
        xs, ys = [], []
        for y in range(sh):
            for x in range(sw):
                if at(x, y) != bg:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return 1
        print(min(xs) - min(p[0] for p in watch), min(ys) - min(p[1] for p in watch))
        return 0
    x0, y0 = int(sys.argv[5]), int(sys.argv[6])
    ll, lt, lr, lb = (int(v) for v in sys.argv[7:11])
    outside_changed = changed = 0
    wrong = []
    for y in range(sh):
        for x in range(sw):
            c = at(x, y)
            p = (x - x0, y - y0)
            if p not in watch:
                if c != bg:
                    outside_changed += 1
                continue
            if c != bg:
                changed += 1
            if not (ll <= p[0] < lr and lt <= p[1] < lb) and c != watch[p]:
                wrong.append(p)
    print("watch pixels %d, changed on screen %d, changed outside the watch %d, watch pixels not the picture's %d%s"
          % (len(watch), changed, outside_changed, len(wrong), (" (first %s)" % (wrong[0],)) if wrong else ""))
    return 0 if outside_changed == 0 and not wrong and changed > 0 else 1


sys.exit(main())
