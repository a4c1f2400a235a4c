#!/bin/bash
# The Windows program under Wine, without a WM and under openbox: the clock's
# X window is cut to the watch's pixels at the frame offset plus (5, 5); it
# ticks; no settings file until a right-click's release stores the place
# before the menu opens; neither the clock nor the about window has a
# taskbar entry; a drag
# of the picture and a move by the readout each end with the real position
# in Zamtrel.ini; the menu by the keyboard stores the laugh option, shows the
# about window centred (shown again, in its place; hidden by a click or by
# Alt+F4, or by Escape after the Menu key's menu, which starts on its
# first item), and "Закрыть" ends the program with status 0 while it is shown,
# leaving the file as it was, as Alt+F4 does; the open menu and the held
# move loop keep it ticking, and Escape gives the move up. The program lives
# in a folder whose name no single code page holds.
. "$(dirname "$0")/lib.sh"

READBACK=$(e2e_helper shape_readback) || exit 1

check_shape() {  # check_shape WHAT
  local out bounding
  out=$("$READBACK" compare "$WIN" "$W32_BMP" $W32_PIC_X $W32_PIC_Y 2>&1)
  bounding=$(grep '^bounding:' <<<"$out")
  check "$1: bounding shape = the watch's pixels at $W32_PIC_X,$W32_PIC_Y ($bounding)" grep -q ' 0 differ, 0 outside' <<<"$bounding"
}

stored_is_real() {  # stored_is_real WHAT DIR
  local x y
  read -r x y <<<"$(e2e_pos "$WIN")"
  check "$1: Zamtrel.ini holds the real position $x,$y ($(w32_ini "$2" Position X),$(w32_ini "$2" Position Y))" \
    [ "$(w32_ini "$2" Position X) $(w32_ini "$2" Position Y)" = "$x $y" ]
}

# A press on the picture (or the readout), moves in steps, the release.
drag() {  # drag FROM_X FROM_Y DX DY
  local i
  xdotool mousemove "$1" "$2" sleep 0.15 mousedown 1 sleep 0.15
  for i in 1 2 3 4 5; do xdotool mousemove $(($1 + $3 * i / 5)) $(($2 + $4 * i / 5)) sleep 0.08; done
  xdotool sleep 0.1 mouseup 1
  sleep 0.8
}

# The program's windows on the screen (the clock, menus, the about window).
shown_windows() { xdotool search --onlyvisible --classname 'velmora.exe' 2>/dev/null | wc -l; }

# wait_more_windows N: until more than N of them are shown (a menu or submenu opened), at most 3 s.
wait_more_windows() { local n0=$1; e2e_wait_for --within 3 eval '[ "$(shown_windows)" -gt "$n0" ]'; }

# The right-click menu on the dial, then keys; "Right" opens the submenu,
# waited for as the menu itself is, so a busy machine sends no key too early.
menu_keys() {  # menu_keys KEY...
  local x y n
  read -r x y <<<"$(e2e_pos "$WIN")"
  n=$(shown_windows)
  xdotool mousemove $((x + 86)) $((y + 110)) sleep 0.1 click 3
  wait_more_windows "$n"
  sleep 0.2
  for k in "$@"; do
    n=$(shown_windows)
    xdotool key "$k"
    [ "$k" = Right ] && wait_more_windows "$n"
    sleep 0.25
  done
  sleep 0.5
}

taskbar_free() {  # taskbar_free WHAT WINDOW
  check "$1 has no taskbar entry ($(w32_net_state "$2"))" grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$(w32_net_state "$2")"
}

for mode in "" "--wm"; do
  name=${mode:-no WM}
  name=${name/--wm/openbox}
  w32_start $mode
  # A folder named outside any one code page: the settings must still land beside the program.
  dir=$(w32_app_dir "Часы 時計 ${mode:-plain}")
  w32_launch "$dir" || { fail "$name: the clock did not appear"; e2e_reset; continue; }
  read -r x y <<<"$(e2e_pos "$WIN")"
  check "$name: without a settings file the clock opens at 10,10 ($x,$y)" [ "$x $y" = "10 10" ]
  check_shape "$name"
  # Input follows the shape: outside the watch the pointer is over the desktop.
  root=$(printf %d "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')")
  for p in "2 2" "180 10" "5 290"; do
    read -r px py <<<"$p"
    here=$(xdotool mousemove $((x + px)) $((y + py)) sleep 0.1 getmouselocation | sed -n 's/.*window:\([0-9]*\).*/\1/p')
    check "$name: the pointer at window $px,$py, outside the watch, is over the desktop" [ "$here" = "$root" ]
  done
  taskbar_free "$name: the clock" "$WIN"
  if [ -n "$mode" ]; then
    for c in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
      taskbar_free "$name: client $c ($(xprop -id "$c" WM_NAME | cut -d= -f2))" "$c"
    done
  fi
  w32_ticks "$name"
  check "$name: no settings file before the first write" [ ! -e "$dir/Zamtrel.ini" ]
  # A right-click on the picture stores the place at its release, then opens the menu.
  n=$(shown_windows)
  xdotool mousemove $((x + 86)) $((y + 110)) sleep 0.1 click 3
  wait_more_windows "$n"
  check "$name: the right-click's release stores the place (Position $(w32_ini "$dir" Position X),$(w32_ini "$dir" Position Y)), and nothing else" \
    [ "$(w32_ini "$dir" Position X),$(w32_ini "$dir" Position Y)" = "10,10" -a "$(grep -c '^\[' "$dir/Zamtrel.ini")" = 1 ]
  check "$name: then the menu opens ($n -> $(shown_windows) windows)" [ "$(shown_windows)" -gt "$n" ]
  xdotool key Escape sleep 0.5

  drag $((x + 86)) $((y + 110)) 150 80
  read -r x1 y1 <<<"$(e2e_pos "$WIN")"
  check "$name: the picture drags the clock by (150, 80): $x,$y -> $x1,$y1" [ "$((x1 - x)) $((y1 - y))" = "150 80" ]
  stored_is_real "$name: after the picture's drag" "$dir"
  check_shape "$name: after the drag"

  drag $((x1 + W32_PIC_X + 60)) $((y1 + W32_PIC_Y + 135)) 120 -50
  read -r x2 y2 <<<"$(e2e_pos "$WIN")"
  check "$name: the readout moves the clock ($x1,$y1 -> $x2,$y2)" [ "$x2 $y2" != "$x1 $y1" ]
  stored_is_real "$name: after the readout's move" "$dir"
  # The system's move loop, held still for a while, keeps the clock ticking.
  xdotool mousemove $((x2 + W32_PIC_X + 60)) $((y2 + W32_PIC_Y + 135)) sleep 0.15 mousedown 1 sleep 0.15 \
          mousemove_relative 10 10 sleep 0.3
  w32_ticks "$name: while the readout's move is held"
  xdotool mouseup 1 sleep 0.8
  stored_is_real "$name: after the held move" "$dir"
  # Escape ends the system's move where it began: the clock back, its old place stored.
  read -r x3 y3 <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x3 + W32_PIC_X + 60)) $((y3 + W32_PIC_Y + 135)) sleep 0.15 mousedown 1 sleep 0.15 \
          mousemove_relative 40 30 sleep 0.3
  read -r xm ym <<<"$(e2e_pos "$WIN")"
  xdotool key Escape sleep 0.3 mouseup 1 sleep 0.8
  read -r x4 y4 <<<"$(e2e_pos "$WIN")"
  check "$name: the readout's move follows the pointer ($x3,$y3 -> $xm,$ym), Escape puts it back ($x4,$y4)" \
    [ "$xm $ym" = "$((x3 + 40)) $((y3 + 30))" -a "$x4 $y4" = "$x3 $y3" ]
  stored_is_real "$name: after the move given up" "$dir"
  w32_ticks "$name: after the moves"

  # The Menu key and Shift+F10 open the menu from the keyboard; Escape closes it choosing nothing.
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 86)) $((y + 110)) sleep 0.1 click 1 sleep 0.5
  for key in Menu shift+F10; do
    before=$(shown_windows)
    xdotool key "$key"
    wait_more_windows "$before"
    during=$(shown_windows)
    xdotool key Escape sleep 0.5
    after=$(shown_windows)
    check "$name: $key opens the menu and Escape closes it (windows $before, $during, $after)" \
      [ "$during" -gt "$before" -a "$after" = "$before" ]
  done
  check "$name: the menu by keys chose nothing (laugh $(w32_ini "$dir" Options laugh))" [ -z "$(w32_ini "$dir" Options laugh)" ]

  # Opened by the Menu key, the menu starts on its first item: Return opens
  # its submenu; Down then Return is the next item, the about window, which
  # takes the focus and hides on Escape.
  before=$(shown_windows)
  xdotool key Menu
  wait_more_windows "$before"
  during=$(shown_windows)
  xdotool sleep 0.3 key Return
  wait_more_windows "$during"
  check "$name: Return on the Menu key's menu opens the first item's submenu (windows $before, $during, $(shown_windows))" \
    [ "$(shown_windows)" -gt "$during" ]
  xdotool key Escape sleep 0.3 key Escape sleep 0.5
  xdotool key Menu
  wait_more_windows "$before"
  xdotool sleep 0.3 key Down sleep 0.25 key Return
  about=
  e2e_wait_for --within 4 eval 'about=$(xdotool search --onlyvisible --name "Привет\$" 2>/dev/null | head -1); [ -n "$about" ]'
  if [ -n "$about" ]; then
    pass "$name: Down Return on the Menu key's menu shows the about window"
    sleep 0.3
    xdotool key Escape
    hidden=
    e2e_wait_for w32_unmapped "$about" && hidden=1
    check "$name: Escape hides the about window, which had the focus" [ -n "$hidden" ]
  else
    fail "$name: Down Return on the Menu key's menu did not show the about window"
    xdotool key Escape Escape sleep 0.3
  fi

  # The open menu's modal loop keeps the clock ticking: opened on the strap,
  # below the readout, so that it covers none of it.
  read -r x y <<<"$(e2e_pos "$WIN")"
  n=$(shown_windows)
  xdotool mousemove $((x + 86)) $((y + 228)) sleep 0.1 click 3
  wait_more_windows "$n"
  check "$name: a right-click on the strap opens the menu ($n -> $(shown_windows) windows)" [ "$(shown_windows)" -gt "$n" ]
  w32_ticks "$name: while the menu is open"
  xdotool key Escape sleep 0.5

  menu_keys Down Right Return
  check "$name: the laugh item by keys stores laugh=0 ($(w32_ini "$dir" Options laugh))" [ "$(w32_ini "$dir" Options laugh)" = 0 ]
  menu_keys Down Down Return
  about=
  e2e_wait_for --within 4 eval 'about=$(xdotool search --onlyvisible --name "Привет\$" 2>/dev/null | head -1); [ -n "$about" ]'
  if [ -n "$about" ]; then
    sleep 0.3
    read -r ax ay <<<"$(e2e_pos "$about")"
    check "$name: the about window is centred on the 1024x768 screen ($ax,$ay)" [ "$ax $ay" = "404 288" ]
    taskbar_free "$name: the about window" "$about"
    xdotool mousemove $((ax + 100)) $((ay + 100)) sleep 0.1 click 1
    hidden=
    e2e_wait_for w32_unmapped "$about" && hidden=1
    check "$name: a click hides the about window" [ -n "$hidden" ]
    # Shown again, it keeps its place; the system's close command while it
    # is active hides it too, and the clock runs on.
    menu_keys Down Down Return
    shown=
    e2e_wait_for w32_viewable "$about" && shown=1
    check "$name: shown again, the about window keeps its place ($(e2e_pos "$about"))" [ -n "$shown" -a "$(e2e_pos "$about")" = "$ax $ay" ]
    # Not clicked on first: a click alone hides it.
    xdotool windowfocus --sync "$about" 2>/dev/null || xdotool windowactivate --sync "$about"
    xdotool sleep 0.2 key alt+F4
    hidden=
    e2e_wait_for w32_unmapped "$about" && hidden=1
    check "$name: Alt+F4 on the about window hides it" [ -n "$hidden" ]
    check "$name: and the clock runs on" kill -0 "$APP_PID"
    # "Закрыть" below ends the program while the about window is shown.
    menu_keys Down Down Return
  else
    fail "$name: the about window did not appear"
  fi
  before=$(md5sum <"$dir/Zamtrel.ini")
  menu_keys Up Return
  w32_wait_exit 20
  check "$name: \"Закрыть\" ends the program with status 0 ($EXIT_STATUS)" [ "$EXIT_STATUS" = 0 ]
  check "$name: the settings file is unchanged at exit" [ "$(md5sum <"$dir/Zamtrel.ini")" = "$before" ]
  check "$name: nothing was written into the folder the program was started from" [ -z "$(ls -A "$E2E_TMP/elsewhere")" ]
  w32_stop

  # The system's close command (Alt+F4: Wine's own without a WM, openbox's
  # with it) ends the program as "Закрыть" does.
  if w32_launch "$dir"; then
    before=$(md5sum <"$dir/Zamtrel.ini")
    read -r x y <<<"$(e2e_pos "$WIN")"
    xdotool mousemove $((x + 86)) $((y + 110)) sleep 0.1 click 1 sleep 0.5 key alt+F4
    w32_wait_exit 20
    check "$name: Alt+F4 ends the program with status 0 ($EXIT_STATUS)" [ "$EXIT_STATUS" = 0 ]
    check "$name: the settings file is unchanged after Alt+F4" [ "$(md5sum <"$dir/Zamtrel.ini")" = "$before" ]
    w32_stop
  else
    fail "$name: the clock did not appear again"
  fi
  e2e_reset
done
e2e_finish
