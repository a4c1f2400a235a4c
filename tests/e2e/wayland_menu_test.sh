#!/bin/bash
# The Wayland backend's menu, about window and error box, on the real binary
# under a private headless sway, driven by a virtual pointer and keyboard
# (wl_input) and read back from the compositor's screenshots (grim): the
# right button opens the grey menu at the press, its text antialiased, the
# font libraries mapped while it is open only; Escape and a click outside
# close it choosing nothing; keys choose the laugh option, which the settings
# file then holds; Shift+F10 and the Menu key open it with the clock focused
# by a click; the about window shows at the output's middle, above the
# windows, and hides on a click; the error box, on a surface of its own
# centred on the output, shows its title bar and closes with Return; at
# scale 2 the menu is twice its size.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"
. "$(dirname "$0")/lib_wayland.sh"

WL_INPUT=$(e2e_helper wl_input) || exit 1
BG=51,102,153  # sway's background, #336699
SETTINGS='[Position]\r\nX=100\r\nY=80\r\n\r\n[Options]\r\nlaugh = 0\r\n'
PX=195 PY=240  # on the dial of a clock at 100,80

wl_e2e_start

N=0
wshot() { N=$((N + 1)); wl_screenshot "$E2E_TMP/shot$N.png" && echo "$E2E_TMP/shot$N.png"; }
input() { "$WL_INPUT" "$@"; }
# The menu's grey face fills most of a 100x50 box just below and right of the press.
menu_face_at() { local png; png=$(wshot) && [ "$(count_of "$png" "100x50+$(($1 + 5))+$(($2 + 5))" "$MENU_FACE")" -gt 2500 ]; }
menu_up() { menu_face_at "$PX" "$PY"; }
# No menu about the clock (the menus open within this area).
no_grey() { local png; png=$(wshot) && [ "$(count_of "$png" 600x500+0+0 "$MENU_FACE")" -lt 200 ]; }
watch_shown() { local png; png=$(wshot) && [ "$(pixel_of "$png" "$PX" "$PY")" != "$BG" ]; }
open_menu() { input move "$PX" "$PY" click right && e2e_wait_for menu_up; }
file_is() { [ "$(cat "$DIR/Zamtrel.ini")" = "$(printf "$1")" ]; }
# Each run of wl_input makes a new virtual keyboard, and a key pressed before
# the clock has bound it reaches a focused surface only in the pressed keys of
# its enter, as no key of its own: a lone Shift first, which does nothing.
keys() { local a=(key Shift_L sleep 300); for k in "$@"; do a+=(key "$k"); done; input "${a[@]}"; }

DIR=$(e2e_app_dir menu)
printf "$SETTINGS" >"$DIR/Zamtrel.ini"
"$DIR/velmora" --backend=wayland >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
APP_PID=$!
E2E_PIDS+=($APP_PID)
check "the clock shows at its place" e2e_wait_for watch_shown
# The font stack: mapped for the menu only.
maps_fonts() { grep -qE 'libfreetype|libfontconfig' "/proc/$APP_PID/maps"; }
check "a clock that only ticks maps no font library" eval '! maps_fonts'
check "nor libxkbcommon" eval '! grep -q libxkbcommon "/proc/$APP_PID/maps"'

# --- the menu at the press; Escape and a click outside choose nothing --------
if open_menu; then
  pass "a right-click opens the grey menu"
  check "the open menu has FreeType and fontconfig mapped" maps_fonts
  png=$(wshot)
  check "the menu's top-left corner is at the press ($(pixel_of "$png" "$PX" "$PY") there)" \
        [ "$(pixel_of "$png" "$PX" "$PY")" = "$MENU_FACE" -a "$(pixel_of "$png" $((PX - 1)) $((PY - 1)))" != "$MENU_FACE" ]
  check "its text is drawn, antialiased: more than two greys between black and the face" \
        [ "$(pixels "$png" "110x70+$PX+$PY" | awk '{split($3,c,","); if (c[1]==c[2] && c[1]>20 && c[1]<190) g[$3]=1} END {print length(g)}')" -gt 2 ]
  keys Escape
  check "Escape closes it" e2e_wait_for no_grey
  check "the key loaded libxkbcommon" grep -q libxkbcommon "/proc/$APP_PID/maps"
  check "and the closed menu leaves no font library mapped" e2e_wait_for eval '! maps_fonts'
else
  fail "a right-click opens no menu"
fi
check "Escape chose nothing" file_is "$SETTINGS"
open_menu && input move 800 600 click left
check "a click outside closes it" e2e_wait_for no_grey
check "the click outside chose nothing" file_is "$SETTINGS"

# --- keys choose: Настройка ▸ its first item, the laugh option ---------------
if open_menu; then
  keys Down Right Return
  check "Down, Right, Return switch the laugh on: the file holds laugh=1" \
        e2e_wait_for file_is '[Position]\r\nX=100\r\nY=80\r\n\r\n[Options]\r\nlaugh=1\r\n'
  check "choosing closes the menu" e2e_wait_for no_grey
  # The submenu again: right of the top level (which ends at PX+122), its
  # one item lit and now checked (a white tick on the navy). wl_input stays
  # meanwhile: its virtual pointer's end leaves our surfaces, which takes the
  # innermost highlight, as moving off the menus does.
  sub_lit() {
    local png; png=$(wshot) || return 1
    [ "$(count_of "$png" "60x12+$((PX + 150))+$((PY + 6))" "$MENU_NAVY")" -gt 200 ] &&
      [ "$(white_count "$png" "14x12+$((PX + 124))+$((PY + 6))")" -ge 10 ]
  }
  if open_menu; then
    input key Shift_L sleep 300 key Down key Right sleep 4000 &
    HOLD=$!
    check "Down, Right open the submenu beside its row, the laugh item lit and checked" e2e_wait_for sub_lit
    wait "$HOLD"
    keys Escape Escape
    check "two Escapes close both levels" e2e_wait_for no_grey
  fi
else
  fail "the menu did not open for the keys"
fi

# --- Shift+F10 with the focus given by a click -------------------------------
input move "$PX" "$PY" click left key Shift_L sleep 300 key Shift+F10
check "Shift+F10 opens the menu where the clock has the focus" e2e_wait_for eval '! no_grey'
keys Escape
check "... and Escape closes it" e2e_wait_for no_grey
input move "$PX" "$PY" click left key Shift_L sleep 300 key Menu
check "the Menu key opens it too" e2e_wait_for eval '! no_grey'
keys Escape
check "... and Escape closes that one" e2e_wait_for no_grey

# --- the about window, centred, hidden by a click ----------------------------
about_at_middle() {
  local png; png=$(wshot) || return 1
  [ "$(pixel_of "$png" 404 288)" != "$BG" ] && [ "$(pixel_of "$png" 618 479)" != "$BG" ] &&
    [ "$(pixel_of "$png" 403 288)" = "$BG" ] && [ "$(pixel_of "$png" 619 479)" = "$BG" ] &&
    [ "$(paper_share "$png" 215x192+404+288)" -gt 50 ]
}
about_gone() { local png; png=$(wshot) && [ "$(pixel_of "$png" 510 380)" = "$BG" ]; }
if open_menu; then
  keys Down Down Return
  check "О программе shows the about window, 215x192 at the output's middle" e2e_wait_for about_at_middle
  # An ordinary window, which sway tiles over the whole output: the clock
  # lies under it, the about window above it.
  weston-terminal >"$E2E_TMP/term.log" 2>&1 &
  TERM_PID=$!
  clock_covered() { local png; png=$(wshot) && [ "$(pixel_of "$png" "$PX" "$PY")" = 0,0,0 ]; }
  check "a window over the output covers the clock" e2e_wait_for clock_covered
  check "but not the about window" eval '[ "$(paper_share "$(wshot)" 215x192+404+288)" -gt 50 ]'
  kill "$TERM_PID"; wait "$TERM_PID" 2>/dev/null
  e2e_wait_for watch_shown
  input move 510 380 click left
  check "a click hides it" e2e_wait_for about_gone
else
  fail "the menu did not open for the about window"
fi
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null

# --- the error box: a drag that cannot be stored ----------------------------
# The clock runs as sway's own user (who may reach its socket) in a folder it
# cannot write.
chmod 755 "$E2E_TMP" "$WL_DIR"
RO=$(e2e_app_dir readonly)
printf "$SETTINGS" >"$RO/Zamtrel.ini"
chmod 644 "$RO/Zamtrel.ini"; chmod 755 "$RO/velmora"; chmod 0555 "$RO"
setpriv --reuid="$WL_UID" --regid="$WL_UID" --clear-groups \
  env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
  "$RO/velmora" --backend=wayland >"$E2E_TMP/ro.out" 2>"$E2E_TMP/ro.err" &
APP_PID=$!
E2E_PIDS+=($APP_PID)
box_rect=
# The box: a navy title bar across a grey face, centred on the output; sets box_rect.
box_up() {
  local png rows
  png=$(wshot) || return 1
  rows=$(pixels "$png" "1x768+512+0" | awk -v n="$MENU_NAVY" '$3 == n {print $2}')
  [ -n "$rows" ] || return 1
  local top bottom left right
  top=$(head -1 <<<"$rows"); bottom=$(tail -1 <<<"$rows")
  read -r left right <<<"$(pixels "$png" "1024x1+0+$top" | awk -v n="$MENU_NAVY" '$3 == n {if (!l) l = $1 + 1; r = $1} END {print l - 1, r}')"
  box_rect="$left $top $right $bottom"
  # centred within a pixel, its bar 16 to 22 high, white title text in the bar
  [ $((left + right - 1023)) -ge -2 ] && [ $((left + right - 1023)) -le 2 ] &&
    [ $((bottom - top)) -ge 15 ] && [ $((bottom - top)) -le 22 ] &&
    [ "$(white_count "$png" "60x$((bottom - top))+$((left + 2))+$top")" -gt 20 ]
}
box_gone() { local png; png=$(wshot) && [ "$(count_of "$png" 700x300+162+234 "$MENU_NAVY")" -lt 50 ]; }
if e2e_wait_for watch_shown; then
  input drag 195 120 235 150 10
  check "a drag that cannot be stored shows the error box, centred, its title in its bar" e2e_wait_for box_up
  echo "   box bar at $box_rect"
  keys Return
  check "Return closes the box" e2e_wait_for box_gone
  check "the clock still runs" kill -0 "$APP_PID"
else
  fail "the clock in the read-only folder did not show"; cat "$E2E_TMP/ro.err" >&2
fi
kill "$APP_PID"; wait "$APP_PID" 2>/dev/null

# --- at twice the density: the menu at twice its size -----------------------
# menu_extent PNG X Y: "W H" of the menu whose top-left is at X,Y in the
# shot, to its dark outer edge on the right and at the bottom.
DARK=64,64,64
menu_extent() {
  local png=$1 x=$2 y=$3 right bottom
  right=$(pixels "$png" "600x1+$x+$((y + 5 * ${4:-1}))" | awk -v c=$DARK '$3 == c {r = $1} END {print r + 0}')
  bottom=$(pixels "$png" "1x400+$((x + 5 * ${4:-1}))+$y" | awk -v c=$DARK '$3 == c {b = $2} END {print b + 0}')
  echo "$((right + 1)) $((bottom + 1))"
}
DIR=$(e2e_app_dir dense)
printf "$SETTINGS" >"$DIR/Zamtrel.ini"
"$DIR/velmora" --backend=wayland >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
APP_PID=$!
E2E_PIDS+=($APP_PID)
if e2e_wait_for watch_shown && open_menu; then
  read -r w1 h1 <<<"$(menu_extent "$(wshot)" "$PX" "$PY")"
  keys Escape; e2e_wait_for no_grey
  swaymsg output HEADLESS-1 scale 2 >/dev/null
  # The output is now 512x384 in the layout: the shots are of its device pixels.
  menu2_up() { local png; png=$(wshot) && [ "$(count_of "$png" "200x100+$((2 * PX + 10))+$((2 * PY + 10))" "$MENU_FACE")" -gt 10000 ]; }
  sleep 0.5
  input move "$PX" "$PY" click right
  if e2e_wait_for menu2_up; then
    read -r w2 h2 <<<"$(menu_extent "$(wshot)" $((2 * PX)) $((2 * PY)) 2)"
    check "at scale 2 the menu is twice ${w1}x$h1, its text at twice the height (${w2}x$h2)" \
          [ $((w2 - 2 * w1)) -ge -8 -a $((w2 - 2 * w1)) -le 8 -a $((h2 - 2 * h1)) -ge -4 -a $((h2 - 2 * h1)) -le 4 ]
    keys Escape
  else
    fail "at scale 2 no menu opened"
  fi
else
  fail "the clock for the density check did not open its menu"
fi
e2e_finish
