#!/bin/bash
# The settings file Zamtrel.ini beside the real binary under Xvfb: the
# defaults without a file (and no file made by running), stored positions
# read as written (hex, negative, partly off the screen, with and without
# openbox), the laugh option against the top of the hour under faketime with
# ALSA playing into a file, and a drag that changes only the two values.
. "$(dirname "$0")/lib.sh"

FAKETIME_LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
LAUGH_BYTES=44705  # the embedded laugh: U8 mono, one byte a frame

# reset_x: ends the clock and the servers of the previous round.
reset_x() { e2e_stop; kill "${E2E_PIDS[@]}" 2>/dev/null; wait 2>/dev/null; E2E_PIDS=(); }

# drag_by DX DY: a left-button drag of the dial of the clock window $WIN.
drag_by() {
  local x y
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 85)) $((y + 105)) sleep 0.1 mousedown 1 sleep 0.1 \
          mousemove $((x + 85 + $1 / 2)) $((y + 105 + $2 / 2)) sleep 0.1 \
          mousemove $((x + 85 + $1)) $((y + 105 + $2)) sleep 0.1 mouseup 1
  sleep 0.4
}

# --- no settings file: 10,10, laugh on, and nothing written by starting or ticking
for wm in "" --wm; do
  e2e_start $wm
  dir=$(e2e_app_dir "none$wm")
  e2e_launch "$dir" || { fail "no file $wm: no window"; reset_x; continue; }
  check "no file $wm: opens at 10,10 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "10 10" ]
  sleep 2
  check "no file $wm: still no settings file after 2 s of ticking" [ ! -e "$dir/Zamtrel.ini" ]
  reset_x
done

# --- stored positions, names in another case, hex and negative values
e2e_start
dir=$(e2e_app_dir hex)
printf '[position]\nx=0x1F\nY=-20\n' >"$dir/Zamtrel.ini"
cp "$dir/Zamtrel.ini" "$E2E_TMP/hex.before"
e2e_launch "$dir" && check "x=0x1F Y=-20 opens at 31,-20 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "31 -20" ]
sleep 0.5
check "x=0x1F Y=-20: reading leaves the file as it was" cmp -s "$dir/Zamtrel.ini" "$E2E_TMP/hex.before"
reset_x

# --- partly off the screen: taken as stored, twice over, without and with a WM
for wm in "" --wm; do
  e2e_start $wm
  dir=$(e2e_app_dir "off$wm")
  printf '[Position]\nX=-60\nY=700\n' >"$dir/Zamtrel.ini"
  for run in 1 2; do
    e2e_launch "$dir" || { fail "off screen $wm: no window"; break; }
    sleep 0.5
    check "X=-60 Y=700 $wm, start $run: at -60,700 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "-60 700" ]
    e2e_stop
  done
  check "X=-60 Y=700 $wm: the file still holds -60,700" [ "$(cat "$dir/Zamtrel.ini")" = "$(printf '[Position]\nX=-60\nY=700')" ]
  # Dragged partly off the screen by the user: stored and restored there.
  rm "$dir/Zamtrel.ini"
  e2e_launch "$dir" && drag_by -90 560
  read -r x y <<<"$(e2e_pos "$WIN")"
  e2e_stop
  check "dragged $wm to -80,570 ($x,$y)" [ "$x $y" = "-80 570" ]
  check "dragged $wm: the file holds X=-80 Y=570" [ "$(cat "$dir/Zamtrel.ini" 2>/dev/null)" = "$(printf '[Position]\nX=-80\nY=570')" ]
  e2e_launch "$dir" && sleep 0.5 && check "dragged $wm: the next start opens at -80,570 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "-80 570" ]
  reset_x
done

# --- a drag rewrites the two values and keeps every other byte; a rewritten
# line becomes key=value, the key spelled as the file spells it, its CRLF kept
e2e_start
dir=$(e2e_app_dir keep)
printf '; the clock'"'"'s settings\r\n[Other]\r\nX = 5 ; not ours\r\n\r\n[Position]\r\n  x = 100\r\nY=120\r\n; after\r\n[Options]\r\nlaugh=1\r\ncolour=red\r\n' >"$dir/Zamtrel.ini"
printf '; the clock'"'"'s settings\r\n[Other]\r\nX = 5 ; not ours\r\n\r\n[Position]\r\nx=140\r\nY=150\r\n; after\r\n[Options]\r\nlaugh=1\r\ncolour=red\r\n' >"$E2E_TMP/keep.want"
e2e_launch "$dir" && check "mixed file: opens at 100,120 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "100 120" ]
drag_by 40 30
check "mixed file: dragged to 140,150 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "140 150" ]
if cmp -s "$dir/Zamtrel.ini" "$E2E_TMP/keep.want"; then pass "mixed file: comments, foreign sections and CRLF kept byte for byte"
else fail "mixed file changed beyond the two values:"; diff <(od -c "$E2E_TMP/keep.want") <(od -c "$dir/Zamtrel.ini") >&2; fi
reset_x

# --- the hourly laugh under a faked clock, played into a file
# launch_at DIR TAG [env...]: starts the clock at 13:59:58 playing into $E2E_TMP/TAG.raw.
launch_at() {
  local d=$1 tag=$2; shift 2
  cat >"$E2E_TMP/$tag.conf" <<EOF
pcm.!default { type file slave.pcm { type null } file "$E2E_TMP/$tag.raw" format "raw" }
EOF
  e2e_launch "$d" LD_PRELOAD="$FAKETIME_LIB" FAKETIME="@2026-12-22 13:59:58" ALSA_CONFIG_PATH="$E2E_TMP/$tag.conf" "$@"
}
size_of() { stat -c %s "$1" 2>/dev/null || echo none; }

if [ -z "$FAKETIME_LIB" ]; then
  fail "libfaketime not found"
else
  e2e_start
  off=$(e2e_app_dir laugh-off)
  printf '[Options]\nlaugh=0\n' >"$off/Zamtrel.ini"
  on=$(e2e_app_dir laugh-on)
  launch_at "$off" off && off_pid=$APP_PID
  launch_at "$on" on && on_pid=$APP_PID
  sleep 5.5  # to 14:00:03 and a little on
  APP_PID=$off_pid; e2e_stop
  APP_PID=$on_pid; e2e_stop
  check "laugh=0: nothing played by 14:00:03 (output: $(size_of "$E2E_TMP/off.raw"))" [ ! -s "$E2E_TMP/off.raw" ]
  check "no file: the laugh played at 14:00:00 ($(size_of "$E2E_TMP/on.raw") bytes)" [ "$(size_of "$E2E_TMP/on.raw")" = $LAUGH_BYTES ]
  check "no file: still none after the laugh" [ ! -e "$on/Zamtrel.ini" ]
  reset_x
fi
e2e_finish
