#!/bin/bash
# A sound system that hangs under Wine (ALSA's file sink on a FIFO that
# nobody reads): a double-click's laugh holds the clock for the laugh's
# length and the wait's grace, not for ever; the readout then ticks again, a
# second double-click starts no laugh behind the stuck one, and the program
# still ends with status 0.
. "$(dirname "$0")/lib.sh"

w32_start
dir=$(w32_app_dir stuck)
home=$E2E_TMP/home
mkdir -p "$home"
mkfifo "$E2E_TMP/sink.fifo"
cat >"$home/.asoundrc" <<CONF
pcm.!default { type file slave.pcm { type null } file "$E2E_TMP/sink.fifo" format "raw" }
ctl.!default { type hw card 0 }
CONF

# readout_still WHAT: the readout does not change within 1.3 s.
readout_still() {
  local n
  w32_readout_shot "$E2E_TMP/still-a.png"; sleep 1.3; w32_readout_shot "$E2E_TMP/still-b.png"
  n=$(compare -metric AE "$E2E_TMP/still-a.png" "$E2E_TMP/still-b.png" null: 2>&1 | cut -d' ' -f1)
  check "$1 ($n pixels changed in 1.3 s)" [ "$n" = 0 ]
}

w32_launch "$dir" HOME="$home" || { fail "the clock did not appear"; e2e_finish; }
read -r x y <<<"$(e2e_pos "$WIN")"
xdotool mousemove $((x + 86)) $((y + 100)) sleep 0.2 click --repeat 2 --delay 100 1
sleep 0.4
readout_still "the stuck laugh holds the readout"
sleep 5  # the laugh's 4.05 s and the second of grace are over 5.1 s after the click
w32_ticks "the clock goes on after the stuck laugh"
# The first sound still hangs in the system: the next double-click plays
# nothing behind it, and the clock ticks on through it.
xdotool mousemove $((x + 86)) $((y + 100)) sleep 0.2 click --repeat 2 --delay 100 1
sleep 0.4
w32_ticks "a double-click while the sound hangs does not hold the clock"
# The program ends as ever, the stuck sound with it.
xdotool mousemove $((x + 86)) $((y + 100)) sleep 0.1 click 1 sleep 0.5 key alt+F4
w32_wait_exit 20
check "Alt+F4 ends the program with status 0 while its sound hangs ($EXIT_STATUS)" [ "$EXIT_STATUS" = 0 ]
w32_stop
e2e_finish
