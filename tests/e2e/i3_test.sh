#!/bin/bash
# The clock under a tiling window manager (i3, a minimal configuration, no
# bar), on the real binary under Xvfb: it floats at its own size 186x297 and
# its stored place, stands on every workspace, a drag by the picture or the
# readout moves it by the drag and stores the real place, which the next start
# keeps; the about window floats centred; Shift+F10 opens the menu.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"

PICTURE="85 105"  # on the dial, away from the readout
READOUT="82 140"  # the middle of the label

geometry() { read -r x y w h <<<"$(geom "$1")"; echo "${w}x$h at $x,$y"; }
i3cmd() { i3-msg -s "$E2E_TMP/i3.sock" "$@" >/dev/null; }
# floating WIN: i3's tree holds the window in a floating container.
floating() {
  i3-msg -s "$E2E_TMP/i3.sock" -t get_tree | python3 -c '
import json, sys
def find(n, floating=False):
    if n.get("window") == int(sys.argv[1]): return floating
    for c in n.get("nodes", []):
        r = find(c, floating)
        if r is not None: return r
    for c in n.get("floating_nodes", []):
        r = find(c, True)
        if r is not None: return r
    return None
sys.exit(0 if find(json.load(sys.stdin)) else 1)' "$1"
}

e2e_start
command -v i3 >/dev/null || { fail "i3 is not installed"; e2e_finish; }
printf '# i3 config file (v4)\n# a minimal session: no bar, focus by click only\nfont pango:monospace 8\nipc-socket %s\nfocus_follows_mouse no\n' \
  "$E2E_TMP/i3.sock" >"$E2E_TMP/i3.conf"
i3 -c "$E2E_TMP/i3.conf" >"$E2E_TMP/i3.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for eval '[ -S "$E2E_TMP/i3.sock" ] && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || { cat "$E2E_TMP/i3.log" >&2; fail "i3 did not start"; e2e_finish; }
grep -q ERROR "$E2E_TMP/i3.log" && { cat "$E2E_TMP/i3.log" >&2; fail "i3 did not take its configuration"; }

# Each row: the stored place; the first is the default's neighbour, the second far from the corner.
DIR=$(e2e_app_dir i3)
for place in "10 10" "600 300"; do
  read -r px py <<<"$place"
  printf '[Position]\nX=%s\nY=%s\n' "$px" "$py" >"$DIR/Zamtrel.ini"
  e2e_launch "$DIR" || { fail "no clock at $place"; continue; }
  check "stored at $px,$py: the clock floats" e2e_wait_for floating "$WIN"
  check "stored at $px,$py: 186x297 at that place" e2e_wait_for eval '[ "$(geom "$WIN")" = "$px $py 186 297" ]'
  e2e_stop
done

e2e_launch "$DIR" || { fail "no clock"; e2e_finish; }
check "i3 keeps the clock sticky" e2e_wait_for eval 'xprop -id "$WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_STICKY'
check "the clock is typed a utility window" eval 'xprop -id "$WIN" _NET_WM_WINDOW_TYPE | grep -q "= _NET_WM_WINDOW_TYPE_UTILITY$"'
# shown before the switch too: the switch is given its time
for ws in 2 3 1; do
  i3cmd workspace $ws; sleep 0.3
  check "on workspace $ws the clock is shown at its place ($(geometry "$WIN"))" \
        [ "$(map_state "$WIN") $(geom "$WIN")" = "IsViewable 600 300 186 297" ]
done

# part AT DX DY: each drag moves the window by it and stores where it really is.
for drag_case in "picture|$PICTURE|40 30" "readout|$READOUT|-25 60" "picture|$PICTURE|-300 -200"; do
  IFS='|' read -r part at by <<<"$drag_case"
  read -r dx dy <<<"$by"
  read -r x0 y0 <<<"$(e2e_pos "$WIN")"
  e2e_drag "$at" "$dx" "$dy"
  read -r x1 y1 <<<"$(e2e_pos "$WIN")"
  check "a drag of the $part by $dx,$dy moves the clock by it ($x0,$y0 -> $x1,$y1)" [ "$((x1 - x0)) $((y1 - y0))" = "$dx $dy" ]
  check "... its size kept ($(geometry "$WIN"))" [ "$(geom "$WIN" | cut -d' ' -f3-)" = "186 297" ]
  check "... and the file holds the real place ($(e2e_ini_pos "$DIR") vs $x1 $y1)" [ "$(e2e_ini_pos "$DIR")" = "$x1 $y1" ]
done
saved=$(e2e_ini_pos "$DIR")

read -r x y <<<"$(e2e_pos "$WIN")"
xdotool mousemove $((x + 75)) $((y + 60)) sleep 0.15 click 1 sleep 0.3 key shift+F10
check "a click then Shift+F10 opens the menu" e2e_wait_for menu_count_is 1
xdotool key Down Return   # the keyboard's menu starts on its first item: Down is "О программе"
ABOUT=$(about_window)
check "the about window shows" e2e_wait_for viewable "$ABOUT"
check "the about window floats" e2e_wait_for floating "$ABOUT"
check "the about window is 215x192 at the screen's middle" e2e_wait_for eval '[ "$(geom "$ABOUT")" = "404 288 215 192" ]'
xdotool key Escape
check "Escape hides the about window, which has the focus" e2e_wait_for not_viewable "$ABOUT"
e2e_stop

e2e_launch "$DIR" || fail "no clock after the drags"
check "started again, the clock is at the stored place $saved" e2e_wait_for eval '[ "$(geom "$WIN")" = "$saved 186 297" ]'
e2e_finish
