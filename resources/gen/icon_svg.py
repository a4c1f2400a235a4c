#!/usr/bin/env python3
"""Writes the program icon as a scalable SVG for the desktop's icon theme:
the watch of icon.py (its view and strap ends) built from watch.py's
geometry and colours as vector shapes, the shading as gradients.

usage: icon_svg.py OUT.svg
"""
import math
import sys

import icon
import watch


def n(v):
    """A coordinate with two decimals at most: the same text on every run."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def rgb(c):
    return "#%02x%02x%02x" % tuple(int(round(watch.clamp(v, 0, 255))) for v in c)


def stops(colours):
    """Gradient stops spread evenly from offset 0 to 1."""
    last = len(colours) - 1
    return "".join(f'<stop offset="{n(i / last)}" stop-color="{rgb(c)}"/>' for i, c in enumerate(colours))


def linear(ident, colours, x1=0, y1=0, x2=1, y2=0):
    return (f'<linearGradient id="{ident}" x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}">'
            f'{stops(colours)}</linearGradient>')


def circle(r, fill, extra=""):
    return f'<circle cx="{n(watch.CX)}" cy="{n(watch.CY)}" r="{n(r)}" fill="{fill}"{extra}/>'


def strap_path(top, inset):
    """One strap from under the case to its rounded end, inset from its edge."""
    sign = -1 if top else 1
    end_y = watch.CY + sign * (icon.STRAP_END - inset)
    hw = watch.strap_half_width(end_y, top) - inset
    rc = icon.END_RADIUS - inset
    x0, x1 = icon.STRAP_CX - hw, icon.STRAP_CX + hw
    y_in = watch.CY
    sweep = 1 if top else 0
    return (f"M{n(x0)},{n(y_in)} V{n(end_y - sign * rc)} "
            f"A{n(rc)},{n(rc)} 0 0 {sweep} {n(x0 + rc)},{n(end_y)} H{n(x1 - rc)} "
            f"A{n(rc)},{n(rc)} 0 0 {sweep} {n(x1)},{n(end_y - sign * rc)} V{n(y_in)} Z")


def straps():
    # the padded leather's profile across the strap, as watch.leather shades it
    profile = [watch.scale(watch.LEATHER, 0.55 + 0.45 * math.cos(abs(u) * 1.35) - 0.1 * u)
               for u in (i / 4 - 1 for i in range(9))]
    out = [linear("leather", profile)]
    for top in (True, False):
        out.append(f'<path d="{strap_path(top, 0)}" fill="{rgb(icon.EDGE)}"/>')
        out.append(f'<path d="{strap_path(top, 1.1)}" fill="url(#leather)"/>')
        # the stitches, 3.6 in from each edge, stopping short of the end
        sign = -1 if top else 1
        y_end = watch.CY + sign * (icon.STRAP_END - icon.END_RADIUS)
        y_case = watch.CY + sign * watch.R_CASE * 0.9
        for side in (-1, 1):
            x = icon.STRAP_CX + side * (watch.strap_half_width(y_end, top) - 3.6)
            out.append(f'<path d="M{n(x)},{n(y_case)} V{n(y_end)}" stroke="#e8d6b0" stroke-width="1.24" '
                       f'stroke-dasharray="2.6 1.4" fill="none"/>')
    # the buckle's holes that lie whole before the strap's plain end
    for hy in watch.HOLES:
        if hy + 1.8 < watch.CY + icon.STRAP_END - 3.0:
            out.append(f'<ellipse cx="{n(icon.STRAP_CX)}" cy="{n(hy)}" rx="2.1" ry="1.8" fill="{rgb((26, 14, 8))}"/>')
    return out


def lugs():
    """The four lugs where watch.lug places them, as straight bars."""
    out = [linear("lug", [watch.metal(-0.8, 0.0, (182, 186, 194)), watch.metal(0.0, -0.3, (182, 186, 194)),
                          watch.metal(0.8, 0.0, (182, 186, 194))])]
    top = watch.CY - watch.LUG_REACH
    bottom = watch.CY + watch.LUG_REACH
    for xc in (watch.CX - watch.LUG_X, watch.CX + watch.LUG_X):
        for y0, y1 in ((top, top + watch.LUG_LEN), (bottom - watch.LUG_LEN, bottom)):
            out.append(f'<rect x="{n(xc - 5)}" y="{n(y0)}" width="10" height="{n(y1 - y0)}" rx="4" '
                       f'fill="url(#lug)"/>')
    return out


def crown():
    """The stem and the knurled crown at watch.crown's rectangles."""
    shade = [watch.metal(-0.2, (t - 0.5) * 1.7, (190, 194, 202)) for t in (0, 0.25, 0.5, 0.75, 1)]
    sx0, sy0, sx1, sy1 = watch.crown_rect(watch.STEM)
    x0, y0, x1, y1 = watch.crown_rect(watch.CROWN)
    out = [linear("crown", shade, 0, 0, 0, 1),
           f'<rect x="{n(sx0)}" y="{n(sy0)}" width="{n(sx1 - sx0)}" height="{n(sy1 - sy0)}" fill="url(#crown)"/>',
           f'<rect x="{n(x0)}" y="{n(y0)}" width="{n(x1 - x0)}" height="{n(y1 - y0)}" rx="2.2" '
           f'fill="url(#crown)"/>']
    # the knurling, every 2 units, stopping 1 short of the case as watch.crown's
    edge = watch.CX - watch.R_CASE - 1.0
    for i in range(1, int((y1 - y0) / 2.0)):
        out.append(f'<rect x="{n(x0)}" y="{n(y0 + 2.0 * i)}" width="{n(edge - x0)}" height="0.7" '
                   f'fill="#000" fill-opacity="0.35"/>')
    return out


def case():
    c = watch.CY
    metal = [watch.metal(-0.5, -0.6, (168, 172, 180), 0.5), watch.metal(0.0, 0.0, (168, 172, 180), 0.5),
             watch.metal(0.5, 0.6, (168, 172, 180), 0.5)]
    bezel = [watch.metal(0.4, 0.5, (196, 200, 208)), watch.metal(-0.1, -0.1, (196, 200, 208)),
             watch.metal(-0.5, -0.6, (196, 200, 208))]
    r_flute = (watch.R_BEZEL + watch.R_REHAUT + 0.55 * (watch.R_BEZEL - watch.R_REHAUT)) / 2
    w_flute = watch.R_BEZEL - watch.R_REHAUT - 0.55 * (watch.R_BEZEL - watch.R_REHAUT)
    flute = 2 * math.pi * r_flute / 240
    return [
        linear("case", metal, 0, 0, 1, 1),
        linear("bezel", bezel, 0, 0, 1, 1),
        circle(watch.R_CASE, "url(#case)"),
        circle(watch.R_BEZEL + 0.12 * (watch.R_CASE - watch.R_BEZEL), rgb((78, 82, 92))),
        circle(watch.R_BEZEL, "url(#bezel)"),
        circle(r_flute, "none", f' stroke="#000" stroke-opacity="0.14" stroke-width="{n(w_flute)}" '
                                f'stroke-dasharray="{n(flute)} {n(flute)}"'),
        circle(watch.R_REHAUT, rgb((44, 48, 60))),
    ]


def dial():
    # the sixty marks on the flange, where watch.dial draws them
    r0, r1 = watch.R_FLANGE + 1.3, watch.R_DIAL - 0.8
    marks = 2 * math.pi * (r0 + r1) / 2 / 60
    blue = (42, 82, 152)
    out = [
        circle(watch.R_DIAL, rgb(watch.scale((36, 62, 112), 0.9))),
        circle((r0 + r1) / 2, "none", f' stroke="{rgb((176, 186, 206))}" stroke-width="{n(r1 - r0)}" '
                             f'stroke-dasharray="0.66 {n(marks - 0.66)}" stroke-dashoffset="0.33"'),
        circle(watch.R_FLANGE, rgb((150, 160, 184))),
        f'<radialGradient id="dial" cx="{n(watch.CX)}" cy="{n(watch.CY)}" r="{n(watch.R_FLANGE - 0.9)}" '
        f'gradientUnits="userSpaceOnUse">{stops([watch.scale(blue, 1 - 0.5 * t * t) for t in (0, 0.5, 1)])}'
        f'</radialGradient>',
        circle(watch.R_FLANGE - 0.9, "url(#dial)"),
    ]
    # the maker's name in watch.py's letters, applied with a shadow
    x0 = watch.CX - watch.logo_width() * watch.LOGO_SCALE / 2
    cells = []
    gx = 0
    for ch in watch.LOGO:
        rows = watch.FONT[ch]
        for gy, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "1":
                    cells.append((x0 + (gx + i) * watch.LOGO_SCALE, watch.LOGO_Y + gy * watch.LOGO_SCALE))
        gx += len(rows[0]) + 1
    s = watch.LOGO_SCALE
    d = "".join(f"M{n(x)},{n(y)}h{n(s)}v{n(s)}h{n(-s)}z" for x, y in cells)
    out.append(f'<path d="{d}" fill="#000" fill-opacity="0.45" transform="translate(0.7 0.9)"/>')
    out.append(f'<path d="{d}" fill="{rgb(watch.metal(0.0, -0.25, (226, 228, 234)))}"/>')
    return out


def display():
    fx0, fy0, fx1, fy1 = watch.FRAME
    dx0, dy0, dx1, dy1 = watch.DISP
    return [
        f'<rect x="{n(fx0)}" y="{n(fy0)}" width="{n(fx1 - fx0)}" height="{n(fy1 - fy0)}" rx="3" fill="{rgb((70, 76, 88))}"/>',
        f'<rect x="{n(fx0 + 0.8)}" y="{n(fy0 + 0.8)}" width="{n(fx1 - fx0 - 1.6)}" height="{n(fy1 - fy0 - 1.6)}" '
        f'rx="2.2" fill="{rgb((58, 62, 72))}"/>',
        # the upper and left walls in shadow
        f'<path d="M{n(fx0 + 0.8)},{n(fy0 + 0.8)} H{n(fx1 - 0.8)} L{n(dx1)},{n(dy0)} H{n(dx0)} V{n(dy1)} '
        f'L{n(fx0 + 0.8)},{n(fy1 - 0.8)} Z" fill="{rgb((14, 18, 26))}"/>',
        linear("glass", [(22, 34, 30), (10, 16, 14)], 0, 0, 0, 1),
        f'<rect x="{n(dx0)}" y="{n(dy0)}" width="{n(dx1 - dx0)}" height="{n(dy1 - dy0)}" fill="url(#glass)"/>',
    ]


def svg():
    x0, y0 = icon.VIEW_X - icon.VIEW / 2, icon.VIEW_Y - icon.VIEW / 2
    body = straps() + lugs() + crown() + case() + dial() + display()
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
            f'viewBox="{n(x0)} {n(y0)} {n(icon.VIEW)} {n(icon.VIEW)}">\n'
            '<title>Velmora</title>\n' + "\n".join(body) + "\n</svg>\n")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "w", encoding="utf-8", newline="\n") as f:
        f.write(svg())


if __name__ == "__main__":
    main()
