#!/bin/bash
# Makes every embedded resource of the clock, the same bytes on every run:
#   watch.bmp     the wristwatch picture of the clock window (gen/watch.py)
#   watch-2x.bmp, watch-3x.bmp   the same watch drawn for screens of 2 and 3
#                 times the density (gen/watch.py --scale)
#   greeting.jpg  the handwritten greeting of the about window
#   laugh.wav     the laugh (gen/laugh.py synthesises, sox adds room and converts)
#   mainicon.ico, icon1.bin..icon3.bin, mainicon.grp   the program icon, the
#                 watch of watch.py at 32 pixels in 2, 8 and 16 colours (gen/icon.py)
#   icon-1x.bin..icon-3x.bin, mainicon-1x.grp..mainicon-3x.grp   the same watch
#                 of 32 bits with alpha for the window's icon on Linux at 1, 2 and 3 times the density
#   readout_glyphs.bin  the readout's characters pre-rendered from its font (gen/readout_glyphs.c)
#   readout_glyphs-2x.bin, readout_glyphs-3x.bin   the same at 2 and 3 times the
#                 readout's height, for screens of that density (--scale)
#   icons/icon-16.png..icon-256.png   the same icon for the desktop's icon theme (gen/icon_png.py)
#   icons/icon.svg  the same watch as vector shapes, the theme's scalable icon (gen/icon_svg.py)
# The outputs are committed; the build needs none of the tools below, and it
# puts the pictures into the form descriptions itself (form_convert.cpp).
#
# Debian packages: python3 imagemagick libjpeg-turbo-progs sox fonts-urw-base35
# gcc pkg-config libfontconfig-dev libfreetype-dev fonts-liberation
# The committed bytes come from Debian 12's versions of them (python3 3.11.2,
# imagemagick 6.9.11.60, libjpeg-turbo-progs 2.1.5, sox 14.4.2, fonts-urw-base35
# 20200910, fontconfig 2.14.1, freetype 2.12.1, fonts-liberation 1.07.4);
# tests/scripts/regenerate_resources_test.sh compares every output.
set -euo pipefail

RES=$(cd "$(dirname "$0")" && pwd)
GEN=$RES/gen
PY=$(command -v /usr/bin/python3 || command -v python3)
IM=$(command -v /usr/bin/convert || command -v convert)
FONT=/usr/share/fonts/opentype/urw-base35/Z003-MediumItalic.otf
[ -f "$FONT" ] || { echo "generate.sh: $FONT missing (fonts-urw-base35)" >&2; exit 1; }
for t in cjpeg sox cc pkg-config; do
  command -v $t >/dev/null || { echo "generate.sh: $t missing" >&2; exit 1; }
done
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# --- watch picture
"$PY" "$GEN/watch.py" "$RES/watch.bmp"
"$PY" "$GEN/watch.py" --scale 2 "$RES/watch-2x.bmp"
"$PY" "$GEN/watch.py" --scale 3 "$RES/watch-3x.bmp"

# --- greeting picture: paper, a daisy, three lines in a chancery hand
FLOWER="
push graphic-context
  stroke '#3d7a3a' stroke-width 2 fill none
  path 'M 181,187 C 176,166 187,150 179,129'
  stroke none fill '#5b9a48'
  push graphic-context translate 172,165 rotate -30 ellipse 0,0 8,3 0,360 pop graphic-context
  push graphic-context translate 188,153 rotate 35 ellipse 0,0 8,3 0,360 pop graphic-context
  fill '#ee8090' stroke '#b2465a' stroke-width 0.8
  push graphic-context translate 179,121 rotate 0 ellipse 0,-8 3.8,7.5 0,360 pop graphic-context
  push graphic-context translate 179,121 rotate 60 ellipse 0,-8 3.8,7.5 0,360 pop graphic-context
  push graphic-context translate 179,121 rotate 120 ellipse 0,-8 3.8,7.5 0,360 pop graphic-context
  push graphic-context translate 179,121 rotate 180 ellipse 0,-8 3.8,7.5 0,360 pop graphic-context
  push graphic-context translate 179,121 rotate 240 ellipse 0,-8 3.8,7.5 0,360 pop graphic-context
  push graphic-context translate 179,121 rotate 300 ellipse 0,-8 3.8,7.5 0,360 pop graphic-context
  fill '#f2c23a' stroke '#c48a1c' circle 179,121 183,121
pop graphic-context
"
SWASH="
push graphic-context
  stroke '#1f2f6e' stroke-width 1.6 fill none stroke-linecap round
  path 'M 30,84 C 70,76 120,70 170,58 C 182,55 190,57 184,63'
pop graphic-context
"
"$IM" -size 215x192 xc:'#f7efdc' -seed 11 -attenuate 0.25 +noise Gaussian -blur 0x0.6 \
  \( -size 215x192 radial-gradient:'#ffffff'-'#e4d3b2' \) -compose multiply -composite -compose over \
  -draw "$FLOWER" -draw "$SWASH" \
  -stroke none -fill '#1f2f6e' -font "$FONT" \
  -pointsize 50 -annotate -6x-6+16+68 'Привет!' \
  -pointsize 25 -annotate -4x-4+22+118 'Хорошего дня!' \
  -pointsize 21 -annotate -3x-3+66+172 '— Velmora' \
  -depth 8 "$TMP/greeting.ppm"
QUALITY=95                      # about 25 KB
cjpeg -quality $QUALITY -sample 1x1 -restart 1 -optimize -outfile "$TMP/greeting.jpg" "$TMP/greeting.ppm"
"$PY" "$GEN/jpeg_meta.py" "$TMP/greeting.jpg" "$RES/greeting.jpg" $QUALITY

# --- laugh: -R keeps sox's dither repeatable
"$PY" "$GEN/laugh.py" synth "$TMP/laugh16.wav"
sox -R "$TMP/laugh16.wav" -r 11025 -b 8 -e unsigned -c 1 "$TMP/laugh8.wav" \
  highpass 90 gain -3 reverb 25 50 35 gain -n -1 rate 11025 trim 0 44705s 2>/dev/null
"$PY" "$GEN/laugh.py" pack "$TMP/laugh8.wav" "$RES/laugh.wav"

# --- icon
"$PY" "$GEN/icon.py" "$RES"
"$PY" "$GEN/icon_png.py" "$RES/icons"
"$PY" "$GEN/icon_svg.py" "$RES/icons/icon.svg"

# --- readout glyphs: matched and rendered as the X11 backend's text is
cc -std=c99 -O2 "$GEN/readout_glyphs.c" -o "$TMP/readout_glyphs" $(pkg-config --cflags --libs fontconfig freetype2)
"$TMP/readout_glyphs" "$RES/readout_glyphs.bin"
"$TMP/readout_glyphs" --scale 2 "$RES/readout_glyphs-2x.bin"
"$TMP/readout_glyphs" --scale 3 "$RES/readout_glyphs-3x.bin"
