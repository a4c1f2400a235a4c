#!/bin/bash
# Moving the real clock under Xvfb, without a WM (our own move loop for the
# readout) and under openbox (its _NET_WM_MOVERESIZE move): drags by the
# picture and by the readout move the window by the drag and store its real
# root position; plain and double clicks on the readout leave it in place and
# never let it follow the released pointer; Escape during a readout move puts
# it back; and a settings folder the user cannot write shows the error box,
# which a key closes, after which the clock goes on ticking where it was put
# and no longer follows the pointer.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_sound.sh"

PICTURE="85 105"  # on the dial, away from the readout
READOUT="82 140"  # the middle of the label at (58,134) 48x13

reset_x() { e2e_stop; e2e_reset; }

# clicks AT N: N quick left clicks on window point AT, then the pointer moves on;
# the window must stay where it was.
clicks() {
  local ax ay x y
  read -r ax ay <<<"$1"
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + ax)) $((y + ay)) sleep 0.2 click --repeat "$2" --delay 100 1
  sleep 0.5
  xdotool mousemove_relative 70 50 sleep 0.2 mousemove_relative 30 -90
  sleep 0.5
}

sound_none "$E2E_TMP/none.conf"  # the double-click laughs: silently, without holding the clock

for wm in "" --wm; do
  how=${wm:+under openbox}; how=${how:-without a WM}
  e2e_start $wm
  dir=$(e2e_app_dir "move$wm")
  e2e_launch "$dir" ALSA_CONFIG_PATH="$E2E_TMP/none.conf" || { fail "$how: no window"; reset_x; continue; }
  e2e_wait_for e2e_shows_time

  # part AT DX DY
  for drag_case in "picture|$PICTURE|40 30" "readout|$READOUT|-25 60" "picture|$PICTURE|150 -20" "readout|$READOUT|90 45"; do
    IFS='|' read -r part at by <<<"$drag_case"
    read -r dx dy <<<"$by"
    read -r x0 y0 <<<"$(e2e_pos "$WIN")"
    e2e_drag "$at" "$dx" "$dy"
    read -r x1 y1 <<<"$(e2e_pos "$WIN")"
    check "$how: a drag of the $part by $dx,$dy moves the window by it ($x0,$y0 -> $x1,$y1)" \
      [ "$((x1 - x0)) $((y1 - y0))" = "$dx $dy" ]
    check "$how: after the $part drag the file holds the real position ($(e2e_ini_pos "$dir") vs $x1 $y1)" \
      [ "$(e2e_ini_pos "$dir")" = "$x1 $y1" ]
  done

  for n in 1 2; do
    what=$([ $n = 1 ] && echo "a click" || echo "a double-click")
    pos0=$(e2e_pos "$WIN")
    clicks "$READOUT" $n
    check "$how: $what on the readout leaves the window in place and not following ($pos0 -> $(e2e_pos "$WIN"))" \
      [ "$(e2e_pos "$WIN")" = "$pos0" ]
    check "$how: after $what the file holds that place ($(e2e_ini_pos "$dir"))" [ "$(e2e_ini_pos "$dir")" = "$pos0" ]
    check "$how: the clock ticks after $what" e2e_ticks
  done

  # Escape in the middle of a readout move puts the window back.
  pos0=$(e2e_pos "$WIN")
  cp "$dir/Zamtrel.ini" "$E2E_TMP/before.ini"
  read -r x y <<<"$pos0"
  read -r ax ay <<<"$READOUT"
  xdotool mousemove $((x + ax)) $((y + ay)) sleep 0.1 mousedown 1 sleep 0.1 \
          mousemove_relative 25 0 sleep 0.1 mousemove_relative 25 0 sleep 0.3
  during=$(e2e_pos "$WIN")
  xdotool key Escape sleep 0.3 mouseup 1
  sleep 0.5
  check "$how: the readout move follows the pointer ($pos0 -> $during)" [ "$during" = "$((x + 50)) $y" ]
  check "$how: Escape puts the window back ($(e2e_pos "$WIN"), was $pos0)" [ "$(e2e_pos "$WIN")" = "$pos0" ]
  check "$how: after Escape the file holds the old position ($(e2e_ini_pos "$dir"))" cmp -s "$dir/Zamtrel.ini" "$E2E_TMP/before.ini"
  xdotool mousemove_relative 40 40
  sleep 0.3
  check "$how: after Escape the window does not follow the pointer" [ "$(e2e_pos "$WIN")" = "$pos0" ]
  reset_x
done

# --- a folder the user cannot write: the error box, closed by a key
chmod 755 "$E2E_TMP"
if setpriv --reuid=65534 --regid=65534 --clear-groups test -w "$E2E_TMP"; then
  fail "the unprivileged user can write $E2E_TMP: nothing to test"
else
  for wm in "" --wm; do
    how=${wm:+under openbox}; how=${how:-without a WM}
    e2e_start $wm
    dir=$(e2e_app_dir "ro$wm")
    chmod 755 "$dir/velmora"
    chmod 0555 "$dir"
    e2e_launch "$dir" setpriv --reuid=65534 --regid=65534 --clear-groups || { fail "$how: no window as nobody"; reset_x; continue; }
    check "$how: the clock runs as the unprivileged user" [ "$(stat -c %u /proc/$APP_PID)" = 65534 ]
    read -r x0 y0 <<<"$(e2e_pos "$WIN")"
    e2e_drag "$PICTURE" 60 40
    M=
    e2e_wait_for eval 'M=$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null | head -1); [ -n "$M" ]'
    check "$how: a drag with an unwritable folder shows the box 'Velmora'" [ -n "$M" ]
    check "$how: the window stays where it was moved ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "$((x0 + 60)) $((y0 + 40))" ]
    if [ -n "$M" ]; then
      sleep 0.3
      xdotool key Return
      check "$how: Return closes the box" e2e_wait_for eval '! xdotool search --onlyvisible --name "^Velmora\$" >/dev/null 2>&1'
    fi
    check "$how: the clock ticks after the error" e2e_ticks
    check "$how: still where it was moved ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "$((x0 + 60)) $((y0 + 40))" ]
    # The failed save ended the drag: the pointer moves over the watch with no
    # button held and the watch stays put.
    read -r px py <<<"$PICTURE"
    xdotool mousemove $((x0 + 60 + px)) $((y0 + 40 + py)) sleep 0.2
    for step in "30 10" "-20 40" "45 -35" "-50 -15"; do
      read -r sx sy <<<"$step"
      xdotool mousemove_relative -- "$sx" "$sy" sleep 0.15
    done
    sleep 0.3
    check "$how: after the box the watch does not follow the pointer ($(e2e_pos "$WIN"))" \
      [ "$(e2e_pos "$WIN")" = "$((x0 + 60)) $((y0 + 40))" ]
    check "$how: no settings file made" [ ! -e "$dir/Zamtrel.ini" ]
    check "$how: the clock still runs" kill -0 "$APP_PID"
    reset_x
  done
fi
e2e_finish
