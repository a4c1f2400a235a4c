#!/bin/bash
# The Windows program on a screen of twice the density (Wine's LogPixels 192,
# in this test's own prefix) against the same prefix at 96: the clock's
# window is twice the layout's size, 372x594, cut to the pixels of the watch
# drawn for 2x at twice the picture's place in the client area; the readout's
# cell is twice as large and its digits as tall as the 2x glyphs; the
# menu's rows are drawn at the density too. At 96 the window is as ever.
. "$(dirname "$0")/lib.sh"

READBACK=$(e2e_helper shape_readback) || exit 1

# set_dpi DPI: the density Wine gives every program of the test's prefix,
# read by the programs started after its server ended.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}

# The client area's place in the window: Wine's frame, 4 and 23 at 96 dpi,
# 5 and 42 at 192 (its border and caption follow the density).
client_offset() { [ "$1" = 192 ] && echo "5 42" || echo "4 23"; }

# ink_rows PNG: how many rows of the picture hold a white pixel (the readout's digits).
ink_rows() {
  convert "$1" -fill black +opaque white -fill white -opaque white -trim -format '%h' info: 2>/dev/null
}

# menu_height X Y: the height of the menu the right button opens at X, Y.
menu_height() {
  local before w h
  before=$(xdotool search --onlyvisible --classname 'velmora.exe' 2>/dev/null | sort)
  xdotool mousemove "$1" "$2" sleep 0.1 click 3
  e2e_wait_for --within 3 eval '[ "$(xdotool search --onlyvisible --classname velmora.exe 2>/dev/null | wc -l)" -gt "$(wc -l <<<"$before")" ]'
  sleep 0.3
  for w in $(xdotool search --onlyvisible --classname 'velmora.exe' 2>/dev/null | sort); do
    grep -qx "$w" <<<"$before" && continue
    h=$(xwininfo -id "$w" | awk '/Height:/ {print $2}')
  done
  xdotool key Escape sleep 0.5
  echo "${h:-0}"
}

w32_start
# The prefix's settings are its own file, not the run's linked one.
cp --remove-destination "$W32_RUN_PREFIX/user.reg" "$WINEPREFIX/user.reg"
dir=$(w32_app_dir dense)
declare -A INK MENU
for dpi in 96 192; do
  s=$((dpi / 96))
  set_dpi "$dpi"
  w32_launch "$dir" || { fail "$dpi dpi: the clock did not appear"; continue; }
  read -r w h <<<"$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')"
  check "$dpi dpi: the window is $((186 * s))x$((297 * s)) (${w}x$h)" [ "$w $h" = "$((186 * s)) $((297 * s))" ]
  read -r cx cy <<<"$(client_offset "$dpi")"
  bmp=$W32_SRC/resources/watch.bmp
  [ "$s" = 2 ] && bmp=$W32_SRC/resources/watch-2x.bmp
  out=$("$READBACK" compare "$WIN" "$bmp" $((cx + 5 * s)) $((cy + 5 * s)) 2>&1)
  bounding=$(grep '^bounding:' <<<"$out")
  check "$dpi dpi: the region is $(basename "$bmp")'s pixels at $((cx + 5 * s)),$((cy + 5 * s)) ($bounding)" \
    grep -q ' 0 differ, 0 outside' <<<"$bounding"
  # The readout: its label's cell at the factor, its digits' height.
  read -r x y <<<"$(e2e_pos "$WIN")"
  import -window root -crop "$((48 * s))x$((13 * s))+$((x + cx + 58 * s))+$((y + cy + 134 * s))" +repage \
    "$E2E_TMP/readout-$dpi.png" 2>/dev/null
  grey=$(convert "$E2E_TMP/readout-$dpi.png" -fill black +opaque '#808080' -fill white -opaque '#808080' \
           -format '%[fx:mean]' info: 2>/dev/null)
  INK[$dpi]=$(ink_rows "$E2E_TMP/readout-$dpi.png")
  check "$dpi dpi: the readout's cell is grey where its digits are not ($grey grey of $((48 * s))x$((13 * s)))" \
    awk -v g="$grey" 'BEGIN { exit !(g > 0.5) }'
  MENU[$dpi]=$(menu_height $((x + 86 * s)) $((y + 110 * s)))
  w32_stop
done
# The digits of the glyphs the Linux program draws at 2x are 15 rows
# (resources/readout_glyphs-2x.bin), of those at 1x 8: a scalable face at
# twice the height, not the bitmap face's nearest size (12 rows).
check "the digits at 192 dpi are as tall as the 2x glyphs' 15 rows, within one (${INK[96]} -> ${INK[192]} rows)" \
  [ "${INK[96]:-0}" -ge 8 -a "${INK[192]:-0}" -ge 14 -a "${INK[192]:-0}" -le 16 ]
check "the menu at 192 dpi is drawn at the density (${MENU[96]} -> ${MENU[192]} pixels high)" \
  [ "${MENU[96]:-0}" -gt 20 -a "$(( ${MENU[192]:-0} * 10 ))" -ge "$(( ${MENU[96]:-0} * 17 ))" ]
e2e_reset
e2e_finish
