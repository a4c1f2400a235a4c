#!/bin/bash
# Escape during the readout's own move on the native Wayland backend, through
# sway's virtual pointer and keyboard: the clock takes the keyboard while its
# button is held (its layer surface asks for it on demand, a press gives it),
# and Escape puts the watch back where the move began, storing nothing new;
# a move without Escape still stores the place reached.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_wayland.sh"

INPUT=$(e2e_helper wl_input) || exit 1
wl_e2e_start

dir=$(e2e_app_dir escape)
wl_settings "$dir" 300 200
if wl_launch "$dir"; then
  before=$(cat "$dir/Zamtrel.ini")
  # The readout is at window 82,140. A lone Shift first: a key pressed before
  # the clock has bound wl_input's new keyboard reaches it as no key of its own.
  "$INPUT" move 382 340 sleep 100 press left move 402 360 move 442 400 move 462 420 sleep 200 \
           key Shift_L sleep 300 key Escape sleep 200 release left
  check "Escape puts the watch back at 300,200 ($(wl_window_at))" e2e_wait_for eval '[ "$(wl_window_at)" = "300 200" ]'
  check "exactly cut there: $(wl_shows_at 300 200)" wl_shows_at 300 200
  check "and the file keeps the place it had" [ "$(cat "$dir/Zamtrel.ini")" = "$before" ]
  "$INPUT" move 382 340 sleep 100 drag 382 340 462 420 8
  check "the same move without Escape stores the place reached ($(e2e_ini_pos "$dir"))" \
    e2e_wait_for wl_stored_is "$dir" "380 280"
  check "the clock still runs" kill -0 "$APP_PID"
  e2e_stop
fi

e2e_finish
