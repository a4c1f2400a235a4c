#!/bin/bash
# What another X client can do to the real clock under Xvfb, without a WM and
# under openbox: synthetic ConfigureNotify events of any size (1x1, 0x0,
# 100x100, 32767x32767) leave the window's size alone, the readout ticking on
# the screen and the X server's memory where it was; a real resize by another
# client is undone; after a false report of a place far off the screen, a
# click or a drag by the watch stores where the window really is; under a
# window manager that silently refuses the clock's moves, the file keeps the
# place the window stayed at. And stored places beyond what X can carry open the window
# at the nearest place X can represent instead of wrapping round (Y=40000 used
# to open at y = -25536).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_sound.sh"

SEND=$(e2e_helper send_configure) || exit 1
LABEL="58 134 48 13"  # the readout's place in the window: x y w h

reset_x() { e2e_stop; e2e_reset; }

win_size() { xwininfo -id "$1" | awk '/^  Width:/ {w=$2} /^  Height:/ {h=$2} END {print w "x" h}'; }

# The readout as the screen shows it: a digest of its pixels.
readout_shot() {
  local x y lx ly lw lh
  read -r x y <<<"$(e2e_pos "$WIN")"
  read -r lx ly lw lh <<<"$LABEL"
  import -window root -crop "${lw}x${lh}+$((x + lx))+$((y + ly))" +repage -depth 8 rgb:- 2>/dev/null | md5sum
}

# shown_ticking: the readout's pixels on the screen change within 2 s.
shown_ticking() {
  local s0
  s0=$(readout_shot)
  e2e_wait_for --within 2 eval '[ "$(readout_shot)" != "$s0" ]'
}

# Virtual memory of the X server in kB: a back buffer of 32767x32767 would add 4 GB to it.
server_kb() { awk '/^VmSize:/ {print $2}' "/proc/$XSERVER_PID/status"; }

sound_none "$E2E_TMP/none.conf"

for wm in "" --wm; do
  how=${wm:+under openbox}; how=${how:-without a WM}
  e2e_start $wm
  dir=$(e2e_app_dir "clients$wm")
  e2e_launch "$dir" ALSA_CONFIG_PATH="$E2E_TMP/none.conf" || { fail "$how: no window"; reset_x; continue; }
  e2e_wait_for e2e_shows_time
  size0=$(win_size "$WIN")
  pos0=$(e2e_pos "$WIN")
  kb0=$(server_kb)
  read -r x y <<<"$pos0"
  for fake in 1x1 0x0 100x100 32767x32767; do
    "$SEND" synthetic "$WIN" "$x" "$y" "${fake%x*}" "${fake#*x}" || fail "$how: could not send the event"
    sleep 0.2
    check "$how: after a synthetic ${fake} ConfigureNotify the readout ticks" e2e_ticks
    check "$how: after a synthetic ${fake} ConfigureNotify the screen shows it ticking" shown_ticking
    check "$how: after a synthetic ${fake} ConfigureNotify the window is still $size0 ($(win_size "$WIN"))" \
      [ "$(win_size "$WIN")" = "$size0" ]
    check "$how: and still at $pos0 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "$pos0" ]
  done
  kb1=$(server_kb)
  echo "$how: X server VmSize $kb0 kB before the events, $kb1 kB after"
  check "$how: the X server did not grow by a huge back buffer (+$((kb1 - kb0)) kB)" [ $((kb1 - kb0)) -lt 65536 ]

  for real in 1x1 400x30; do
    "$SEND" resize "$WIN" "${real%x*}" "${real#*x}" || fail "$how: could not resize"
    e2e_wait_for --within 3 eval '[ "$(win_size "$WIN")" = "$size0" ]'
    check "$how: resized to $real by another client, the window takes its $size0 back ($(win_size "$WIN"))" \
      [ "$(win_size "$WIN")" = "$size0" ]
    check "$how: after the resize to $real the screen shows the readout ticking" shown_ticking
  done

  # A false report of a place far off the screen: what the next click or drag
  # by the watch stores is where the window is, so the next start shows it.
  pos1=$(e2e_pos "$WIN")
  read -r x y <<<"$pos1"
  "$SEND" synthetic "$WIN" 30000 -20000 "${size0%x*}" "${size0#*x}" || fail "$how: could not send the event"
  sleep 0.2
  xdotool mousemove $((x + 85)) $((y + 105)) sleep 0.1 click 1
  check "$how: a false report of 30000,-20000, then a click on the watch: the file holds the real $pos1" \
    e2e_wait_for eval '[ "$(e2e_ini_pos "$dir")" = "$pos1" ]'
  "$SEND" synthetic "$WIN" 30000 -20000 "${size0%x*}" "${size0#*x}" || fail "$how: could not send the event"
  sleep 0.2
  e2e_drag "85 105" 40 30
  check "$how: a false report, then a drag of 40,30: the window moves from where it was ($pos1 -> $(e2e_pos "$WIN"))" \
    [ "$(e2e_pos "$WIN")" = "$((x + 40)) $((y + 30))" ]
  check "$how: and the file holds that place ($(e2e_ini_pos "$dir"))" [ "$(e2e_ini_pos "$dir")" = "$(e2e_pos "$WIN")" ]
  e2e_stop
  e2e_launch "$dir" ALSA_CONFIG_PATH="$E2E_TMP/none.conf" && sleep 0.3 &&
    check "$how: the next start opens there ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "$((x + 40)) $((y + 30))" ]
  reset_x
done

# --- a window manager that refuses the clock's own moves, silently
REFUSING=$(e2e_helper refusing_wm) || exit 1
e2e_start
dir=$(e2e_app_dir refused)
printf '[Position]\nX=419\nY=235\n' >"$dir/Zamtrel.ini"
if e2e_launch "$dir" ALSA_CONFIG_PATH="$E2E_TMP/none.conf"; then
  e2e_wait_for e2e_shows_time
  "$REFUSING" "$E2E_TMP/refusing.ready" &
  E2E_PIDS+=($!)
  e2e_wait_for --within 2 test -e "$E2E_TMP/refusing.ready"
  check "the refusing WM holds the redirect" [ -e "$E2E_TMP/refusing.ready" ]
  for part in "watch|85 105" "readout|82 140"; do
    IFS='|' read -r name at <<<"$part"
    e2e_drag "$at" 100 0
    check "moves refused: a drag by the $name leaves the window at 419,235 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "419 235" ]
    check "moves refused: the file holds that place ($(e2e_ini_pos "$dir"))" [ "$(e2e_ini_pos "$dir")" = "419 235" ]
  done
else
  fail "moves refused: no window"
fi
reset_x

# --- stored places beyond X's 16-bit coordinates
# same_side "X Y" "PX PY": each placed coordinate lies beyond the screen's
# middle on the same side as the stored one.
same_side() {
  local sx sy px py
  read -r sx sy <<<"$1"
  read -r px py <<<"$2"
  [ -n "$px" ] && [ -n "$py" ] || return 1
  (( (sx > 500) == (px > 500) && (sy > 400) == (py > 400) ))
}

# "stored X Y|expected X Y": limited so the whole window stays representable.
for wm in "" --wm; do
  how=${wm:+under openbox}; how=${how:-without a WM}
  e2e_start $wm
  dir=$(e2e_app_dir "far$wm")
  printf '[Position]\nX=10\nY=10\n' >"$dir/Zamtrel.ini"
  e2e_launch "$dir" ALSA_CONFIG_PATH="$E2E_TMP/none.conf" || { fail "$how: no window"; reset_x; continue; }
  read -r W H <<<"$(win_size "$WIN" | tr x ' ')"
  e2e_stop
  for stored in "100 40000|100 $((32767 - H))" "-40000 200|-32768 200" "32767 -32768|$((32767 - W)) -32768" \
                "2147483647 -2147483648|$((32767 - W)) -32768" "-500 32000|-500 32000"; do
    IFS='|' read -r s want <<<"$stored"
    read -r sx sy <<<"$s"
    printf '[Position]\nX=%s\nY=%s\n' "$sx" "$sy" >"$dir/Zamtrel.ini"
    cp "$dir/Zamtrel.ini" "$E2E_TMP/far.before"
    e2e_launch "$dir" ALSA_CONFIG_PATH="$E2E_TMP/none.conf" || { fail "$how: X=$sx Y=$sy: no window"; continue; }
    if [ -z "$wm" ]; then
      check "$how: X=$sx Y=$sy opens at $want" e2e_wait_for --within 1 eval '[ "$(e2e_pos "$WIN")" = "$want" ]'
    else
      # openbox pulls a window mostly off the screen back to its edge: that place
      # is its own, but it must be on the side the file asked for, not wrapped round.
      sleep 0.3
      read -r px py <<<"$(e2e_pos "$WIN")"
      check "$how: X=$sx Y=$sy opens on the side asked for ($px $py)" same_side "$sx $sy" "$px $py"
    fi
    check "$how: X=$sx Y=$sy: starting leaves the file as it was" cmp -s "$dir/Zamtrel.ini" "$E2E_TMP/far.before"
    e2e_stop
  done
  reset_x
done
e2e_finish
