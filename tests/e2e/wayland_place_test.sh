#!/bin/bash
# The native Wayland backend under headless sway: the clock chooses it where
# the compositor offers a layer shell; the watch shows at its stored place,
# exactly cut (the compositor's screenshot has the watch's pixels there and
# the background everywhere else), on the output that holds the place when
# there are two, and still on another workspace; a forced backend that cannot
# start says why and exits 1.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_wayland.sh"

WL_XWAYLAND_WAIT=30 wl_e2e_start  # Xwayland for the choice's checks below

dir=$(e2e_app_dir place)
wl_settings "$dir" 300 200
if wl_launch "$dir"; then
  check "the watch at the stored 300,200 ($(wl_window_at))" [ "$(wl_window_at)" = "300 200" ]
  check "exactly cut: $(wl_shows_at 300 200)" wl_shows_at 300 200
  swaymsg workspace 2 >/dev/null
  check "on workspace 2 it still shows: $(wl_shows_at 300 200)" wl_shows_at 300 200
  swaymsg workspace 1 >/dev/null
  e2e_stop
fi

# The output's scale set to 2 while the clock runs: it draws itself again at
# density 2 with the pictures and glyphs made for it, at the same place in
# the layout (100,50 of the output's 512x384 units: 200,100 of its pixels).
wl_settings "$dir" 100 50
if wl_launch "$dir"; then
  swaymsg output HEADLESS-1 scale 2 >/dev/null
  shows_at_2x() {
    grim -t ppm -g "0,0 512x384" "$E2E_TMP/2x.ppm" &&
      python3 "$WL_SHOT_PY" check "$E2E_TMP/2x.ppm" "$WL_SRC/resources/watch-2x.bmp" $WL_BG 210 110 106 258 202 284
  }
  check "at scale 2 the watch drawn for density 2, exactly cut, at 100,50: $(e2e_wait_for shows_at_2x)" \
    e2e_wait_for shows_at_2x
  swaymsg output HEADLESS-1 scale 1 >/dev/null
  check "back at scale 1 the watch drawn for density 1 again: $(e2e_wait_for wl_shows_at 100 50)" \
    e2e_wait_for wl_shows_at 100 50
  e2e_stop
fi

# The choice with Xwayland's display named too: the native backend (a layer
# surface, which is no window in sway's tree), unless --backend=x11 asks for
# the X window through Xwayland.
# What sway's exec writes of Xwayland's display may first be an empty line,
# and the name only after it: the file is read until it holds one. Xwayland
# itself needs a free X display number among the first 33 (wlroots' limit):
# on a machine whose X servers hold them all these checks cannot run, and say so.
swaymsg exec 'echo $DISPLAY > $XDG_RUNTIME_DIR/xdisplay' >/dev/null
if grep -q "Failed to start Xwayland" "$E2E_TMP/sway.log"; then
  echo "not checked: sway could not start Xwayland here ($(grep -m1 'No display available' "$E2E_TMP/sway.log"))"
elif ! e2e_wait_for eval '[ -n "$(cat "$XDG_RUNTIME_DIR/xdisplay" 2>/dev/null)" ]'; then
  fail "sway named no Xwayland display"
else
  xd=$(sway_xdisplay)
  in_tree() { swaymsg -t get_tree | grep -q '"instance": "velmora"'; }
  DISPLAY=$xd "$dir/velmora" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  APP_PID=$!
  E2E_PIDS+=($APP_PID)
  if e2e_wait_for wl_watch_at >/dev/null; then
    check "DISPLAY and WAYLAND_DISPLAY both set: the native backend (no X window in the tree)" eval '! in_tree'
    e2e_stop
  else
    fail "the watch did not show with DISPLAY=$xd"
  fi
  DISPLAY=$xd "$dir/velmora" --backend=x11 >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  APP_PID=$!
  E2E_PIDS+=($APP_PID)
  check "--backend=x11: the clock's X window through Xwayland" e2e_wait_for in_tree
  e2e_stop
fi

# Forced: --backend=wayland where no compositor answers says so and exits 1.
env -u DISPLAY WAYLAND_DISPLAY=velmora-none "$dir/velmora" --backend=wayland >"$E2E_TMP/out" 2>"$E2E_TMP/err"
rc=$?
check "--backend=wayland with no compositor: status 1 ($rc)" [ $rc = 1 ]
check "and one line saying why ($(cat "$E2E_TMP/err"))" \
  eval '[ "$(wc -l <"$E2E_TMP/err")" = 1 ] && grep -q "^velmora: cannot connect to the Wayland compositor velmora-none" "$E2E_TMP/err"'

# Two outputs, the second right of the first: a place on the second shows there.
wl_e2e_start --outputs 2
dir=$(e2e_app_dir second)
wl_settings "$dir" 1324 150
env -u DISPLAY "$dir/velmora" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
APP_PID=$!
E2E_PIDS+=($APP_PID)
if e2e_wait_for wl_watch_at 1024 0 1024 768 >/dev/null; then
  check "on the second output at 1324,150 ($(wl_window_at 1024 0 1024 768))" \
    [ "$(wl_window_at 1024 0 1024 768)" = "1324 150" ]
  check "exactly cut there: $(wl_shows_at 1324 150 1024 0 1024 768)" wl_shows_at 1324 150 1024 0 1024 768
  check "and nothing on the first output" eval '! wl_watch_at >/dev/null'
  e2e_stop
else
  fail "the watch did not show on the second output"
fi

e2e_finish
