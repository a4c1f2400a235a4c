#!/bin/bash
# The X11 clock through Xwayland on headless Wayland compositors, sway and
# kwin_wayland (tests/support/wayland.sh), judged by the compositor's own
# screenshot: the desktop shows around the watch (every changed pixel is one
# of the watch's), five drags driven through the compositor (wl_input) leave
# no trail (the screen equals the one before the clock started but for the
# watch at its new place), and the file holds the place the window really is
# at. Under KWin the drags take the picture and the readout by turns and the
# clock opens at its stored place. sway centres every new floating X window
# and every move such a window asks for itself, so there a drag by the
# picture (the program's own move) leaves the clock where sway keeps it, and
# the file says so; the drags by the readout (the compositor's move) move it.
# The clock is given Xwayland's DISPLAY and no WAYLAND_DISPLAY: the X11 backend.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/../support/wayland.sh"

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BMP=$SRC/resources/watch.bmp
READBACK=$(e2e_helper shape_readback) || exit 1
STUB=$(e2e_helper desktop_stub) || exit 1
WL_INPUT=$(e2e_helper wl_input) || exit 1
DESKTOP=336699
PICTURE="85 105"  # on the dial, away from the readout
READOUT="82 140"  # the middle of the label
# Each drag's part and offset; a compositor's move starts at the first step
# past the clock's threshold, so the place reached is read, not computed.
KWIN_DRAGS=("PICTURE 100 40" "READOUT -60 30" "PICTURE 80 -20" "READOUT -50 -30" "PICTURE 40 40")
SWAY_DRAGS=("READOUT 100 40" "READOUT -60 30" "READOUT 80 -20" "READOUT -50 -30" "READOUT 40 40")

# raw NAME: the compositor's screenshot as raw RGB in $E2E_TMP/NAME.rgb
raw() { wl_screenshot "$E2E_TMP/$1.png" && convert "$E2E_TMP/$1.png" -depth 8 "rgb:$E2E_TMP/$1.rgb"; }

# check_screen WHAT: against the screenshot before the clock, with the watch at 5,5 in the window.
check_screen() {
  local x y out
  read -r x y <<<"$(e2e_pos "$WIN")"
  raw now || { fail "$1: no screenshot"; return; }
  out=$("$READBACK" screen 1024 768 "$E2E_TMP/before.rgb" "$E2E_TMP/now.rgb" "$BMP" $((x + 5)) $((y + 5)) 2>&1)
  check "$1: the desktop around the watch at $x,$y (${out//$'\n'/; })" [ $? = 0 ]
}

run_on() {  # run_on sway|kwin
  local c=$1 dir x y x1 y1 dx dy ax ay d i part drags
  "${c}_start" --log "$E2E_TMP" || { fail "$c did not start"; return; }
  DISPLAY=$("${c}_xdisplay") || { fail "$c: no Xwayland"; "${c}_stop"; return; }
  export DISPLAY
  if [ "$c" = kwin ]; then  # KWin alone has no wallpaper: a desktop window gives one
    "$STUB" background "$DESKTOP" >"$E2E_TMP/stub.out" 2>&1 &
    E2E_PIDS+=($!)
    e2e_wait_for grep -q ready "$E2E_TMP/stub.out" || fail "$c: no desktop window"
    sleep 0.5  # composited once before the first screenshot
  fi
  raw before || { fail "$c: no screenshot"; "${c}_stop"; return; }
  dir=$(e2e_app_dir "$c")
  printf '[Position]\nX=300\nY=200\n' >"$dir/Zamtrel.ini"
  e2e_launch "$dir" -u WAYLAND_DISPLAY || { fail "$c: the clock's window did not map"; "${c}_stop"; return; }
  e2e_wait_for e2e_shows_time
  check "$c: the clock window is 32-bit ARGB" [ "$(xwininfo -id "$WIN" | awk '/Depth:/ {print $2}')" = 32 ]
  check "$c: the clock is typed a utility window" \
        eval 'xprop -id "$WIN" _NET_WM_WINDOW_TYPE | grep -q "= _NET_WM_WINDOW_TYPE_UTILITY$"'
  [ "$c" = kwin ] && check "$c: the clock opens at its stored place ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "300 200" ]
  check_screen "$c: shown"
  if [ "$c" = sway ]; then
    read -r ax ay <<<"$PICTURE"
    read -r x y <<<"$(e2e_pos "$WIN")"
    "$WL_INPUT" drag $((x + ax)) $((y + ay)) $((x + ax + 60)) $((y + ay + 30)) 5
    e2e_wait_for eval '[ -n "$(e2e_ini_pos "$dir")" ] && [ "$(e2e_ini_pos "$dir")" != "300 200" ]'
    check "$c: after a drag by the picture the file holds the real place ($(e2e_ini_pos "$dir") vs $(e2e_pos "$WIN"))" \
          [ "$(e2e_ini_pos "$dir")" = "$(e2e_pos "$WIN")" ]
    drags=("${SWAY_DRAGS[@]}")
  else
    drags=("${KWIN_DRAGS[@]}")
  fi
  i=0
  for d in "${drags[@]}"; do
    i=$((i + 1))
    read -r part dx dy <<<"$d"
    read -r ax ay <<<"${!part}"
    read -r x y <<<"$(e2e_pos "$WIN")"
    "$WL_INPUT" drag $((x + ax)) $((y + ay)) $((x + ax + dx)) $((y + ay + dy)) 5
    e2e_wait_for eval '[ "$(e2e_ini_pos "$dir")" = "$(e2e_pos "$WIN")" ]'
    read -r x1 y1 <<<"$(e2e_pos "$WIN")"
    check "$c: drag $i, of the ${part,,} by $dx,$dy, moves the clock ($x,$y -> $x1,$y1)" [ "$x1 $y1" != "$x $y" ]
    check "$c: ... and the file holds the real place ($(e2e_ini_pos "$dir"))" [ "$(e2e_ini_pos "$dir")" = "$x1 $y1" ]
  done
  sleep 0.5  # the compositor's last frame
  check_screen "$c: after five moves, no trail"
  e2e_stop
  e2e_reset
  "${c}_stop"
}

run_on sway
run_on kwin
e2e_finish
