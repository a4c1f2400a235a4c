#!/bin/bash
# The settings file Zamtrel.ini beside the real binary under Xvfb: the
# defaults without a file (and no file made by running), stored positions
# read as written (hex, negative, partly off the screen, with and without
# openbox), the laugh option against the top of the hour under faketime with
# ALSA playing into a file, a drag that changes only the two values, and the
# folder as another user would try it: a read-only folder where a click that
# changes nothing shows no box, drags that leave nothing beside the program
# (no lock file, no temporary copy), a FIFO planted under the old lock file's
# name, a byte-order mark, a UTF-16 file as Notepad saves "Unicode", and
# another user's link in a shared folder.
. "$(dirname "$0")/lib.sh"

FAKETIME_LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
LAUGH_BYTES=44705  # the embedded laugh: U8 mono, one byte a frame

# reset_x: ends the clock and the servers of the previous round.
reset_x() { e2e_stop; e2e_reset; }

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
# box_shown: the error box "Velmora" is on the screen within about a second.
box_up() { xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1; }
box_shown() { e2e_wait_for --within 1 box_up 2>/dev/null; }
no_box() { ! box_shown; }
close_box() { sleep 0.3; xdotool key Return; e2e_wait_for eval '! box_up'; }
# click_at DX DY BUTTON: one click on window point DX,DY without moving.
click_at() {
  local x y
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + $1)) $((y + $2)) sleep 0.2 click "$3"
  sleep 0.5
}
listing() { LC_ALL=C ls -A "$1" | tr '\n' ' '; }
NOBODY="setpriv --reuid=65534 --regid=65534 --clear-groups"

# --- a root-owned 0555 folder, the clock run as nobody: clicks that change
# nothing write nothing, so no box; only a drag, which must be stored, shows it
chmod 755 "$E2E_TMP"
e2e_start
dir=$(e2e_app_dir ro-same)
printf '[Position]\nX=100\nY=120\n' >"$dir/Zamtrel.ini"
cp "$dir/Zamtrel.ini" "$E2E_TMP/ro-same.before"
chmod 644 "$dir/Zamtrel.ini"; chmod 755 "$dir/velmora"; chmod 0555 "$dir"
if $NOBODY test -w "$dir"; then
  fail "read-only folder: nobody can write it, nothing to test"
elif e2e_launch "$dir" $NOBODY; then
  check "read-only folder: the clock runs as nobody" [ "$(stat -c %u /proc/$APP_PID)" = 65534 ]
  check "read-only folder: opens at 100,120 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "100 120" ]
  click_at 85 105 1
  check "read-only folder: a click on the watch shows no box" no_box
  click_at 85 105 3
  check "read-only folder: a right-click shows no box" no_box
  xdotool key Escape; sleep 0.3
  drag_by 40 30
  if box_shown; then pass "read-only folder: a drag that moves the clock shows the box"; close_box
  else fail "read-only folder: a drag that moves the clock shows no box"; fi
  check "read-only folder: the file is as it was" cmp -s "$dir/Zamtrel.ini" "$E2E_TMP/ro-same.before"
  check "read-only folder: nothing else in it ($(listing "$dir"))" [ "$(listing "$dir")" = "Zamtrel.ini velmora " ]
else
  fail "read-only folder: no window as nobody"
fi
reset_x

# --- drags in a writable folder: a byte-order mark read past and kept, and
# nothing left beside the program but the program and its settings
e2e_start
dir=$(e2e_app_dir litter)
printf '\xef\xbb\xbf[Position]\r\nX=100\r\nY=120\r\n' >"$dir/Zamtrel.ini"
e2e_launch "$dir" && check "byte-order mark: opens at 100,120 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "100 120" ]
drag_by 40 30
drag_by -20 10
check "byte-order mark: dragged to 120,160 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "120 160" ]
printf '\xef\xbb\xbf[Position]\r\nX=120\r\nY=160\r\n' >"$E2E_TMP/litter.want"
if cmp -s "$dir/Zamtrel.ini" "$E2E_TMP/litter.want"; then pass "byte-order mark: kept, one [Position], the two values changed"
else fail "byte-order mark: the file is not as it should be:"; od -c "$dir/Zamtrel.ini" | head >&2; fi
check "after drags: only the program and its settings ($(listing "$dir"))" [ "$(listing "$dir")" = "Zamtrel.ini velmora " ]
reset_x

# --- a UTF-16LE file with its mark (Notepad's "Unicode"): read, and after a
# drag still UTF-16LE with its mark, every unit but the two values as it was
utf16le() { printf '\xff\xfe'; printf "$1" | iconv -f UTF-8 -t UTF-16LE; }
e2e_start
dir=$(e2e_app_dir utf16)
utf16le '; Uhr \xc3\xa9t\xc3\xa9\r\n[Position]\r\nX=100\r\nY=120\r\n\r\n[Other]\r\nname = \xe2\x82\xac\r\n' >"$dir/Zamtrel.ini"
utf16le '; Uhr \xc3\xa9t\xc3\xa9\r\n[Position]\r\nX=140\r\nY=150\r\n\r\n[Other]\r\nname = \xe2\x82\xac\r\n' >"$E2E_TMP/utf16.want"
e2e_launch "$dir" && check "UTF-16 file: opens at 100,120 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "100 120" ]
drag_by 40 30
check "UTF-16 file: dragged to 140,150 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "140 150" ]
e2e_stop
if cmp -s "$dir/Zamtrel.ini" "$E2E_TMP/utf16.want"; then pass "UTF-16 file: still UTF-16LE with its mark, only the two values changed"
else fail "UTF-16 file: not as it should be:"; diff <(od -c "$E2E_TMP/utf16.want") <(od -c "$dir/Zamtrel.ini") >&2; fi
e2e_launch "$dir" && sleep 0.5 && check "UTF-16 file: the next start opens at 140,150 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "140 150" ]
check "UTF-16 file: only the program and its settings ($(listing "$dir"))" [ "$(listing "$dir")" = "Zamtrel.ini velmora " ]
reset_x

# --- a FIFO planted under the old lock file's name holds nothing up
e2e_start
dir=$(e2e_app_dir fifo)
mkfifo "$dir/.Zamtrel.ini.lock"
e2e_launch "$dir" && drag_by 40 30
check "FIFO beside the file: the drag was stored" [ "$(cat "$dir/Zamtrel.ini" 2>/dev/null)" = "$(printf '[Position]\nX=50\nY=40')" ]
check "FIFO beside the file: the clock ticks" e2e_ticks
check "FIFO beside the file: left as it was" [ -p "$dir/.Zamtrel.ini.lock" ]
reset_x

# --- another user's link in a shared sticky folder: not followed, neither to
# read nor to write; the box shows and the link's target stays as it was
e2e_start
dir=$E2E_TMP/shared
mkdir -p "$dir" "$E2E_TMP/home4242"
chmod 1777 "$dir"
cp "$E2E_BIN" "$dir/velmora"; chmod 755 "$dir/velmora"
printf '[Position]\nX=300\nY=300\n' >"$E2E_TMP/home4242/precious"
chown -R 4242:4242 "$E2E_TMP/home4242"
cp "$E2E_TMP/home4242/precious" "$E2E_TMP/precious.before"
setpriv --reuid=5555 --regid=5555 --clear-groups ln -s "$E2E_TMP/home4242/precious" "$dir/Zamtrel.ini"
if e2e_launch "$dir" setpriv --reuid=4242 --regid=4242 --clear-groups; then
  check "another user's link: not read, the clock opens at 10,10 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "10 10" ]
  drag_by 40 30
  if box_shown; then pass "another user's link: a drag shows the box"; close_box
  else fail "another user's link: a drag shows no box"; fi
  check "another user's link: its target untouched" cmp -s "$E2E_TMP/home4242/precious" "$E2E_TMP/precious.before"
  check "another user's link: still the link" [ -L "$dir/Zamtrel.ini" ]
else
  fail "another user's link: no window as uid 4242"
fi
reset_x
e2e_finish
