#!/bin/bash
# What the clock tells window managers, on the real binary under Xvfb without
# a WM and under openbox: a fixed size at its own place, on every desktop
# (also after a desktop switch, and the about window when shown again), the
# keyboard focus taken by a click, after which Shift+F10 or the Menu key opens
# the context menu at the middle of the watch; the about window and the error
# box stay off the taskbar and offer no minimise; the error box is a dialog of
# one size that belongs to the clock, without minimise or maximise buttons.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"

reset_x() { e2e_stop; e2e_reset; }
prop() { xprop -id "$1" "$2" 2>/dev/null; }
has() { grep -q -- "$2" <<<"$1"; }

# motif_no_minimise WIN: _MOTIF_WM_HINTS names the functions, without "all" (1) or minimise (8).
motif_no_minimise() {
  local f
  read -r -a f <<<"$(prop "$1" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | tr -d ,)"
  [ ${#f[@]} -eq 5 ] && (( f[0] & 1 )) && ! (( f[1] & 1 )) && ! (( f[1] & 8 ))
}
# motif_dialog WIN: functions move and close only (4|32), decorations border, title, menu only (2|8|16).
motif_dialog() {
  local f
  read -r -a f <<<"$(prop "$1" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | tr -d ,)"
  [ ${#f[@]} -eq 5 ] && (( f[0] == 3 && f[1] == 36 && f[2] == 26 ))  # xprop may print them in hex
}
# fixed_size WIN: WM_NORMAL_HINTS's minimum size is its maximum.
fixed_size() {
  local h min max
  h=$(prop "$1" WM_NORMAL_HINTS)
  min=$(sed -n 's/.*minimum size: //p' <<<"$h"); max=$(sed -n 's/.*maximum size: //p' <<<"$h")
  [ -n "$min" ] && [ "$min" = "$max" ]
}
all_desktops() { has "$(prop "$1" _NET_WM_DESKTOP)" '= 4294967295$'; }
off_taskbar() { has "$(prop "$1" _NET_WM_STATE)" _NET_WM_STATE_SKIP_TASKBAR; }

# keys_open_menu WHAT KEYS: clicks the dial, then KEYS; the menu must open at the watch's middle.
keys_open_menu() {
  local x y cx cy
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 75)) $((y + 60)) sleep 0.15 click 1 sleep 0.3
  xdotool mousemove 900 700 sleep 0.2 key $2   # the pointer gone elsewhere: the focus stays
  if e2e_wait_for menu_count_is 1; then
    read -r MX MY MW MH <<<"$(geom "$(menu_windows | head -1)")"
    cx=$((x + 186 / 2)); cy=$((y + 297 / 2))
    check "$W: $1 opens the menu at the watch's middle $cx,$cy ($MX,$MY)" [ "$MX $MY" = "$cx $cy" ]
  else fail "$W: $1 after a click on the watch opens no menu"; fi
}

for WM_FLAG in "" --wm; do
  W=${WM_FLAG:+under openbox}; W=${W:-without a WM}
  e2e_start $WM_FLAG
  DIR=$(e2e_app_dir "wm$WM_FLAG")
  printf '[Position]\nX=300\nY=200\n' >"$DIR/Zamtrel.ini"
  e2e_launch "$DIR" || { fail "$W: no clock"; reset_x; continue; }
  e2e_wait_for e2e_shows_time

  hints=$(prop "$WIN" WM_NORMAL_HINTS)
  check "$W: the clock's size is fixed at 186x297" has "$hints" 'minimum size: 186 by 297'
  check "$W: ... min = max" has "$hints" 'maximum size: 186 by 297'
  check "$W: the program gives its place" has "$hints" 'program specified location: 300, 200'
  check "$W: the clock is where it was stored ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "300 200" ]
  check "$W: the clock takes the focus (WM_HINTS input)" has "$(prop "$WIN" WM_HINTS)" 'accepts input or input focus: True'
  check "$W: the clock is on every desktop" all_desktops "$WIN"
  check "$W: the clock offers no minimise" motif_no_minimise "$WIN"
  check "$W: the clock is typed a utility window" has "$(prop "$WIN" _NET_WM_WINDOW_TYPE)" '= _NET_WM_WINDOW_TYPE_UTILITY'
  if [ -n "$WM_FLAG" ]; then
    xdotool set_desktop 2; sleep 0.4
    check "$W: on another desktop the clock is still shown" viewable "$WIN"
    check "$W: ... at its place ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "300 200" ]
    check "$W: ... and still on every desktop" all_desktops "$WIN"
    check "$W: openbox offers no resize or maximise" bash -c "! xprop -id $WIN _NET_WM_ALLOWED_ACTIONS | grep -qE 'RESIZE|MAXIMIZE'"
  fi

  keys_open_menu "Shift+F10" shift+F10
  close_menu
  keys_open_menu "the Menu key" Menu
  xdotool key Down Return   # the keyboard's menu starts on its first item: Down is "О программе"
  ABOUT=$(about_window)
  check "$W: the about window shows from the keyboard's menu" e2e_wait_for viewable "$ABOUT"
  sleep 0.3
  check "$W: the about window is off the taskbar" off_taskbar "$ABOUT"
  check "$W: the about window is on every desktop" all_desktops "$ABOUT"
  check "$W: the about window offers no minimise" motif_no_minimise "$ABOUT"
  [ -n "$WM_FLAG" ] && echo "   openbox's own allowed actions for it: $(prop "$ABOUT" _NET_WM_ALLOWED_ACTIONS | sed 's/.* = //')"
  xdotool mousemove $((404 + 100)) $((288 + 100)) sleep 0.15 click 1
  check "$W: a click hides the about window" e2e_wait_for not_viewable "$ABOUT"
  open_menu && xdotool key Down Down Return
  check "$W: shown again" e2e_wait_for viewable "$ABOUT"
  sleep 0.3
  check "$W: shown again, still off the taskbar" off_taskbar "$ABOUT"
  check "$W: shown again, still on every desktop" all_desktops "$ABOUT"
  check "$W: shown again at its place ($(geom "$ABOUT"))" [ "$(geom "$ABOUT")" = "404 288 215 192" ]
  e2e_stop

  # The error box: a settings "file" that is a folder cannot be written.
  DIR=$(e2e_app_dir "err$WM_FLAG")
  mkdir "$DIR/Zamtrel.ini"
  e2e_launch "$DIR" || { fail "$W: no clock for the error box"; reset_x; continue; }
  e2e_wait_for e2e_shows_time
  open_menu && xdotool key Down Right Return
  BOX=
  e2e_wait_for eval 'BOX=$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null | head -1); [ -n "$BOX" ]'
  if [ -n "$BOX" ]; then
    check "$W: the error box is off the taskbar" off_taskbar "$BOX"
    check "$W: the error box is on every desktop" all_desktops "$BOX"
    check "$W: the error box offers no minimise" motif_no_minimise "$BOX"
    check "$W: the error box is a dialog" has "$(prop "$BOX" _NET_WM_WINDOW_TYPE)" '= _NET_WM_WINDOW_TYPE_DIALOG$'
    check "$W: the error box belongs to the clock ($(prop "$BOX" WM_TRANSIENT_FOR))" \
          has "$(prop "$BOX" WM_TRANSIENT_FOR)" "$(printf '# 0x%x$' "$WIN")"
    check "$W: the error box asks for border, caption and menu only: no minimise or maximise button" motif_dialog "$BOX"
    check "$W: the error box has one size" fixed_size "$BOX"
    if [ -n "$WM_FLAG" ]; then
      check "$W: openbox offers no resize or maximise of the error box" \
            bash -c "! xprop -id $BOX _NET_WM_ALLOWED_ACTIONS | grep -qE 'RESIZE|MAXIMIZE'"
    fi
    sleep 0.3; xdotool key Return
  else fail "$W: no error box after a failed write"; fi
  reset_x
done
e2e_finish
