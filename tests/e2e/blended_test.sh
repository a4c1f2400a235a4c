#!/bin/bash
# The clock where a compositing manager owns the screen, on Xvfb (a stand-in
# owns _NET_WM_CM_S0; no compositing is done, so the window's own pixels are
# read back), without a WM and under openbox: the window is 32-bit ARGB, every
# watch pixel opaque and the picture's (the readout aside), every other pixel
# clear; the bounding and input shapes are still the watch's, so the server
# itself, compositing nothing, still shows the desktop around the watch; the
# readout ticks; the menu keeps the screen's visual. Then, with no stand-in,
# the same clock is 24-bit as before.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BMP=$SRC/resources/watch.bmp
READBACK=$(e2e_helper shape_readback) || exit 1
STUB=$(e2e_helper desktop_stub) || exit 1
LABEL_PIXELS=$((76 * 13))  # the readout's rectangle: what may differ from the picture
DIAL=27,52,96              # the picture's colour at 85,95 (the window's 90,100)

depth_of() { xwininfo -id "$1" | awk '/Depth:/ {print $2}'; }

for mode in "" "--wm"; do
  name="no WM"; [ -n "$mode" ] && name=openbox
  e2e_start $mode
  "$STUB" cm >"$E2E_TMP/stub.out" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_for grep -q ready "$E2E_TMP/stub.out" || { fail "$name: no stand-in compositing manager"; e2e_reset; continue; }
  dir=$(e2e_app_dir "blended${mode// /}")
  e2e_launch "$dir" || { fail "$name: the window did not map"; e2e_reset; continue; }
  e2e_wait_for e2e_shows_time
  check "$name: the clock window is 32 bits deep" [ "$(depth_of "$WIN")" = 32 ]
  out=$("$READBACK" alpha "$WIN" "$BMP" 5 5 2>&1)
  check "$name: opaque watch, clear elsewhere (${out//$'\n'/; })" [ $? = 0 ]
  other=$(sed -n 's/.*not opaque, \([0-9]*\) in another colour.*/\1/p' <<<"$out")
  check "$name: the watch shows the picture but for the readout ($other pixels)" \
        [ -n "$other" ] && [ "$other" -gt 0 ] && [ "$other" -le "$LABEL_PIXELS" ]
  out=$("$READBACK" compare "$WIN" "$BMP" 5 5 2>&1)
  check "$name: bounding and input shape = the watch (${out//$'\n'/; })" [ $? = 0 ]
  check "$name: the readout ticks" e2e_ticks
  # The stand-in composites nothing: what the screen shows is the server's
  # own drawing of the window, cut by its bounding region, as it would be if
  # the compositing manager went away.
  read -r x y <<<"$(e2e_pos "$WIN")"
  desk=$(e2e_pixel 1010 750)
  check "$name, uncomposited: the desktop at the window's corner" [ "$(e2e_pixel $((x + 1)) $((y + 1)))" = "$desk" ]
  check "$name, uncomposited: the desktop at the picture's corner" [ "$(e2e_pixel $((x + 6)) $((y + 244)))" = "$desk" ]
  check "$name, uncomposited: the dial" [ "$(e2e_pixel $((x + 90)) $((y + 100)))" = "$DIAL" ]
  if open_menu; then
    check "$name: the menu keeps the screen's depth" [ "$(depth_of "$MENU")" = 24 ]
    check "$name: the menu shows its face colour" [ "$(e2e_pixel $((MX + 3)) $((MY + 3)))" = "$MENU_FACE" ]
    close_menu
  else
    fail "$name: no menu"
  fi
  e2e_stop
  e2e_reset
done

# No manager: the screen's own visual, cut by SHAPE alone.
e2e_start
dir=$(e2e_app_dir plain)
e2e_launch "$dir" || { fail "plain: the window did not map"; e2e_finish; }
check "no compositing manager: the clock window is 24 bits deep" [ "$(depth_of "$WIN")" = 24 ]
check "... and typed a utility window" eval 'xprop -id "$WIN" _NET_WM_WINDOW_TYPE | grep -q "= _NET_WM_WINDOW_TYPE_UTILITY$"'
e2e_stop
e2e_finish
