#!/bin/bash
# The system time set while the real clock runs (faked in the C library, as
# a user or NTP would set it): set back 30 s, forward an hour and back again,
# the readout shows the new time within a few seconds and goes on ticking;
# set back across the top of an hour, the clock laughs at that hour.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_sound.sh"

LAUGH_BYTES=44705  # U8 mono: one byte a frame
export TZ=UTC      # the readout and the expected texts in the same zone
FT="$E2E_TMP/faketime"

# launch_stepped DIR CONF [env...]: the clock with its time taken from the offset in $FT.
launch_stepped() {
  e2e_launch "$1" LD_PRELOAD="$FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$FT" FAKETIME_NO_CACHE=1 ALSA_CONFIG_PATH="$2" "${@:3}"
}

# shows OFFSET SECONDS: within SECONDS the readout names the real time moved by
# OFFSET seconds (give or take one second).
shows() {
  e2e_wait_for --within "$2" shows_now "$1" && return 0
  echo "  readout '$(e2e_readout "$WIN")', expected about $(printf '%(%H:%M:%S)T' $(($(date +%s) + $1)))" >&2
  return 1
}
shows_now() {  # shows_now OFFSET: the readout names the real time moved by OFFSET (give or take one second)
  local r t d
  r=$(e2e_readout "$WIN")
  t=$(($(date +%s) + $1))
  for d in -1 0 1; do [ "$r" = "$(printf ' %(%H:%M:%S)T ' $((t + d)))" ] && return 0; done
  return 1
}

[ -n "$FAKETIME_LIB" ] || { fail "libfaketime not found"; e2e_finish; }
e2e_start

# --- set back and forward: the readout follows within 3 s (before, a clock set
# back 30 s stood still for 30 s)
sound_none "$E2E_TMP/none.conf"
echo +0 >"$FT"
dir=$(e2e_app_dir steps)
# Only the wall clock moves, as when the system time is set (the library moves
# the monotonic clock too unless told; told, its own sleeps on the monotonic
# clock fail, which the sound's pacing below needs).
if launch_stepped "$dir" "$E2E_TMP/none.conf" FAKETIME_DONT_FAKE_MONOTONIC=1; then
  check "the readout shows the time" shows 0 3
  echo -30 >"$FT"
  check "set back 30 s: the readout shows it within 3 s" shows -30 3
  check "set back 30 s: it goes on ticking" e2e_ticks
  echo +3600 >"$FT"
  check "set forward an hour: the readout shows it within 3 s" shows 3600 3
  check "set forward an hour: it goes on ticking" e2e_ticks
  echo +0 >"$FT"
  check "set back an hour: the readout shows it within 3 s" shows 0 3
  check "set back an hour: it goes on ticking" e2e_ticks
  e2e_stop
fi

# --- set back across the top of an hour: from 5 s past it to 25 s before it;
# the clock laughs once, when it reaches the hour again
raw="$E2E_TMP/laugh.raw"
sound_to_file "$E2E_TMP/asound.conf" "$raw"
off=$((3600 - $(date +%s) % 3600 + 5))
echo "+$off" >"$FT"
dir=$(e2e_app_dir hour)
if launch_stepped "$dir" "$E2E_TMP/asound.conf"; then
  check "5 s past the hour" shows "$off" 3
  check "no laugh past the hour ($(size_of "$raw") bytes)" [ "$(size_of "$raw")" = 0 ]
  echo "+$((off - 30))" >"$FT"
  check "set back 30 s, before the hour" shows $((off - 30)) 3
  wait_size "$raw" $LAUGH_BYTES 35
  sleep 5  # the laugh holds the clock for its four seconds
  check "one laugh when the hour comes again ($(size_of "$raw") bytes)" [ "$(size_of "$raw")" = $LAUGH_BYTES ]
  check "and it goes on ticking" e2e_ticks
  e2e_stop
fi
e2e_finish
