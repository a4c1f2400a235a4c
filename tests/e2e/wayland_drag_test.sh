#!/bin/bash
# Drags on the native Wayland backend, driven through sway's virtual pointer:
# a drag by the picture and one by the readout (our own move loop, as a layer
# surface has no move of the compositor's) each move the watch, exactly cut,
# to the place reached and store that place at the release.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_wayland.sh"

INPUT=$(e2e_helper wl_input) || exit 1
wl_e2e_start

dir=$(e2e_app_dir drag)
wl_settings "$dir" 300 200
if wl_launch "$dir"; then
  # The picture (its bottom strap, window 82,205): by +120,+70.
  "$INPUT" move 382 405 sleep 100 drag 382 405 502 475 12
  check "a drag by the picture stores the place reached ($(e2e_ini_pos "$dir"))" \
    e2e_wait_for wl_stored_is "$dir" "420 270"
  check "and the watch shows there ($(wl_window_at))" [ "$(wl_window_at)" = "420 270" ]
  check "exactly cut: $(wl_shows_at 420 270)" wl_shows_at 420 270

  # The readout (window 82,140): by -200,+90.
  "$INPUT" move 502 410 sleep 100 drag 502 410 302 500 15
  check "a drag by the readout stores the place reached ($(e2e_ini_pos "$dir"))" \
    e2e_wait_for wl_stored_is "$dir" "220 360"
  check "and the watch shows there ($(wl_window_at))" [ "$(wl_window_at)" = "220 360" ]
  check "exactly cut: $(wl_shows_at 220 360)" wl_shows_at 220 360
  check "the clock still runs after the moves" kill -0 "$APP_PID"
  e2e_stop
fi

e2e_finish
