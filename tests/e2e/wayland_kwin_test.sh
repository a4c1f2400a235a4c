#!/bin/bash
# The native Wayland backend under kwin_wayland --virtual: the watch exactly
# cut at its stored place (KWin's own screenshot: the watch's pixels there,
# the bare desktop everywhere else), and after drags by the picture and by
# the readout, driven through KWin's fake input, at the place reached, stored,
# with no trail where it passed (the screen is the bare desktop but for the
# watch at its new place).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_wayland.sh"

INPUT=$(e2e_helper wl_input) || exit 1
kwin_start --log "$E2E_TMP" || { echo "SKIP: kwin_wayland cannot start here" >&2; exit 77; }
# KWin's virtual desktop without a wallpaper is black.
WL_BG=000000

dir=$(e2e_app_dir kwin)
wl_settings "$dir" 300 200
if wl_launch "$dir"; then
  check "the watch at the stored 300,200 ($(wl_window_at))" [ "$(wl_window_at)" = "300 200" ]
  check "exactly cut: $(wl_shows_at 300 200)" wl_shows_at 300 200
  "$INPUT" move 382 405 sleep 100 drag 382 405 502 475 12
  check "a drag by the picture stores the place reached ($(e2e_ini_pos "$dir"))" \
    e2e_wait_for wl_stored_is "$dir" "420 270"
  check "the watch there and no trail: $(wl_shows_at 420 270)" e2e_wait_for wl_shows_at 420 270
  "$INPUT" move 502 410 sleep 100 drag 502 410 302 500 15
  check "a drag by the readout stores the place reached ($(e2e_ini_pos "$dir"))" \
    e2e_wait_for wl_stored_is "$dir" "220 360"
  check "the watch there and no trail: $(wl_shows_at 220 360)" e2e_wait_for wl_shows_at 220 360
  e2e_stop
fi

e2e_finish
