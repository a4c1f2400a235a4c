#!/bin/bash
# The real clock under Xvfb: it maps at once, stays off the taskbar and
# pager, shows the watch, and a drag of the picture moves it by the drag.
. "$(dirname "$0")/lib.sh"
menu_open() { xdotool search --onlyvisible --classname '^velmora-menu$' >/dev/null 2>&1; }

for wm in "" --wm; do
  e2e_start $wm
  dir=$(e2e_app_dir "run$wm")
  t0=$(date +%s%N)
  e2e_launch "$dir" || { fail "window did not map ${wm:-without a WM}"; continue; }
  t1=$(date +%s%N)
  check "mapped within a second ${wm:-without a WM} ($(( (t1 - t0) / 1000000 )) ms)" [ $(( (t1 - t0) / 1000000 )) -lt 1000 ]
  state=$(xprop -id "$WIN" _NET_WM_STATE)
  check "SKIP_TASKBAR $wm" grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$state"
  check "SKIP_PAGER $wm" grep -q _NET_WM_STATE_SKIP_PAGER <<<"$state"
  check "opens at 10,10 without a settings file $wm" [ "$(e2e_pos "$WIN")" = "10 10" ]
  # The watch: the dial's steel and blue, not the desktop, at its middle; desktop at the corner.
  e2e_wait_for eval '[ "$(e2e_pixel 100 110)" != "51,102,153" ]'
  check "the desktop shows at the picture's corner $wm" [ "$(e2e_pixel 16 16)" = "51,102,153" ]
  check "the watch shows at its dial $wm" [ "$(e2e_pixel 100 110)" != "51,102,153" ]
  for button in 1 3; do
    read -r x0 y0 <<<"$(e2e_pos "$WIN")"
    # pressed on the dial, picture (80, 100), wherever the first drag left the window
    xdotool mousemove $((x0 + 85)) $((y0 + 105)) mousedown $button sleep 0.1 \
      mousemove $((x0 + 105)) $((y0 + 115)) sleep 0.1 mousemove $((x0 + 125)) $((y0 + 135)) sleep 0.1 mouseup $button
    e2e_wait_for eval '[ "$(e2e_pos "$WIN")" = "$((x0 + 40)) $((y0 + 30))" ]'
    if [ $button = 3 ]; then  # the right button's menu opens at the release; Escape closes it
      e2e_wait_for menu_open && xdotool key Escape
      e2e_wait_for eval '! menu_open'
    fi
    read -r x1 y1 <<<"$(e2e_pos "$WIN")"
    check "button $button drag moves by exactly (40, 30) $wm: $x0,$y0 -> $x1,$y1" [ "$((x1 - x0)) $((y1 - y0))" = "40 30" ]
  done
  if [ -n "$wm" ]; then
    # The window manager's close (openbox: Alt+F4 on the focused window) ends the program.
    read -r x y <<<"$(e2e_pos "$WIN")"
    xdotool mousemove $((x + 85)) $((y + 100)) click 1 sleep 0.3 key alt+F4
    if ! e2e_wait_for e2e_gone "$APP_PID"; then fail "the WM's close did not end the program"; else
      wait "$APP_PID"; rc=$?
      check "the WM's close ends the program with status 0 (got $rc)" [ "$rc" = 0 ]
    fi
  fi
  e2e_stop
  e2e_reset
done
# No display: one line and exit status 1, at once.
dir=$(e2e_app_dir nodisplay)
err=$(DISPLAY=:65000 timeout 5 "$dir/velmora" 2>&1 >/dev/null); rc=$?
check "no display: exit status 1 (got $rc)" [ "$rc" = 1 ]
check "no display: one line ($err)" [ "$(printf '%s\n' "$err" | wc -l)" = 1 ]

# The display going away ends the clock with one line too.
e2e_start
dir=$(e2e_app_dir lost)
e2e_launch "$dir"
xserver_stop
if ! e2e_wait_for e2e_gone "$APP_PID"; then fail "the clock outlived its display"; else
  wait "$APP_PID"; rc=$?
  check "display gone: exit status 1 (got $rc)" [ "$rc" = 1 ]
  check "display gone: one line ($(cat "$E2E_TMP/app.err"))" [ "$(wc -l <"$E2E_TMP/app.err")" = 1 ]
fi
e2e_finish
