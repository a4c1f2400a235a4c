#!/bin/bash
# The native Wayland backend's menu under kwin_wayland --virtual, driven
# through KWin's fake input and read back from its own screenshots: the
# right button opens the grey menu at the press, keys choose the laugh
# option, which the settings file then holds, and Escape closes it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"
. "$(dirname "$0")/lib_wayland.sh"

INPUT=$(e2e_helper wl_input) || exit 1
kwin_start --log "$E2E_TMP" || { echo "SKIP: kwin_wayland cannot start here" >&2; exit 77; }
PX=195 PY=240  # on the dial of a clock at 100,80

N=0
wshot() { N=$((N + 1)); wl_screenshot "$E2E_TMP/shot$N.png" && echo "$E2E_TMP/shot$N.png"; }
menu_up() { local png; png=$(wshot) && [ "$(count_of "$png" "100x50+$((PX + 5))+$((PY + 5))" "$MENU_FACE")" -gt 2500 ]; }
no_grey() { local png; png=$(wshot) && [ "$(count_of "$png" 600x500+0+0 "$MENU_FACE")" -lt 200 ]; }
# A lone Shift first: a key pressed before the clock has bound the new keyboard is lost.
keys() { local a=(key Shift_L sleep 300); for k in "$@"; do a+=(key "$k"); done; "$INPUT" "${a[@]}"; }

dir=$(e2e_app_dir kwin-menu)
wl_settings "$dir" 100 80
if wl_launch "$dir"; then
  "$INPUT" move "$PX" "$PY" click right
  if e2e_wait_for menu_up; then
    png=$(wshot)
    check "a right-click opens the menu with its top-left at the press" \
          [ "$(pixel_of "$png" "$PX" "$PY")" = "$MENU_FACE" -a "$(pixel_of "$png" $((PX - 1)) $((PY - 1)))" != "$MENU_FACE" ]
    keys Escape
    check "Escape closes it" e2e_wait_for no_grey
  else
    fail "a right-click opens no menu"
  fi
  "$INPUT" move "$PX" "$PY" click right
  if e2e_wait_for menu_up; then
    keys Down Right Return
    check "Down, Right, Return switch the laugh on: the file holds laugh=1" \
          e2e_wait_for eval 'grep -qx "laugh=1" "$dir/Zamtrel.ini"'
    check "choosing closes the menu" e2e_wait_for no_grey
  else
    fail "the menu did not open for the keys"
  fi
  check "the clock still runs" kill -0 "$APP_PID"
  e2e_stop
fi

e2e_finish
