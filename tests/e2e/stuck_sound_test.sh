#!/bin/bash
# A sound system that hangs (ALSA's file sink on a FIFO that nobody reads)
# holds the clock at the top of the hour for the laugh's length and a second,
# not for ever: the readout then ticks again, a double-click starts no second
# laugh behind the stuck one, and a display lost during the stuck laugh ends
# the clock at once with its one line. A sink whose reader has gone (a pipe
# to a program that ended) does not end the clock either.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_sound.sh"

[ -n "$FAKETIME_LIB" ] || { fail "libfaketime not found"; e2e_finish; }
mkfifo "$E2E_TMP/sink.fifo"
cat >"$E2E_TMP/stuck.conf" <<CONF
pcm.!default { type file slave.pcm { type null } file "$E2E_TMP/sink.fifo" format "raw" }
CONF

cat >"$E2E_TMP/gone.conf" <<CONF
pcm.!default { type file slave.pcm { type null } file "| true" format "raw" }
CONF

# launch_faked DIR [CONF]: the clock at 13:59:58 (faked from its start), playing
# into the FIFO (or through CONF); T0 in ns.
launch_faked() {
  T0=$(date +%s%N)
  e2e_launch "$1" LD_PRELOAD="$FAKETIME_LIB" FAKETIME="@2026-12-22 13:59:58" \
    ALSA_CONFIG_PATH="${2:-$E2E_TMP/stuck.conf}"
}
readout_at() { at_offset "$T0" "$1"; e2e_readout "$WIN"; }
later_than() { [[ "$1" > " 14:00:04 " ]] && [[ "$1" < " 14:01:00 " ]]; }

e2e_start
dir=$(e2e_app_dir stuck)
if launch_faked "$dir"; then
  at_hour=$(readout_at 2.3)
  held=$(readout_at 5.6)
  after=$(readout_at 9.5)  # 14:00:07.5: the laugh's 4.05 s and the second's grace are over by 14:00:05.1
  check "14:00:00 at the hour ('$at_hour')" [ "$at_hour" = " 14:00:00 " ]
  check "the stuck laugh holds the readout for the laugh's length ('$held' at 14:00:03.6)" [ "$held" = " 14:00:00 " ]
  check "the clock goes on after the laugh's length and a second ('$after' at 14:00:07.5)" later_than "$after"
  check "the readout ticks after the stuck laugh" ticking
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 82)) $((y + 140)) click --repeat 2 --delay 100 1
  sleep 0.3
  check "a double-click while the laugh is stuck starts none behind it: the readout ticks on" ticking
  check "the clock still runs" kill -0 "$APP_PID"
  e2e_stop
fi

# A pipe whose reader has ended: the writes fail (they used to raise SIGPIPE and end the clock).
dir=$(e2e_app_dir gone)
if launch_faked "$dir" "$E2E_TMP/gone.conf"; then
  at_offset "$T0" 7.5
  check "a sink whose reader is gone leaves the clock running" kill -0 "$APP_PID"
  check "and ticking" ticking
  e2e_stop
fi
kill "${E2E_PIDS[@]}" 2>/dev/null; wait 2>/dev/null; E2E_PIDS=()

# The display goes away 0.8 s into the stuck laugh; without watching the
# connection the clock would notice only at 14:00:05.1.
e2e_start
dir=$(e2e_app_dir lost)
if launch_faked "$dir"; then
  at_hour=$(readout_at 2.3)
  check "14:00:00 at the hour ('$at_hour')" [ "$at_hour" = " 14:00:00 " ]
  at_offset "$T0" 2.8
  kill "${E2E_PIDS[0]}"; wait "${E2E_PIDS[0]}" 2>/dev/null
  gone=
  for _ in $(seq 1 30); do kill -0 "$APP_PID" 2>/dev/null || { gone=1; break; }; sleep 0.05; done
  check "the display lost during the stuck laugh ends the clock at once" [ -n "$gone" ]
  if [ -n "$gone" ]; then
    wait "$APP_PID"; rc=$?
    check "display gone: exit status 1 (got $rc)" [ "$rc" = 1 ]
    check "display gone: one line ($(cat "$E2E_TMP/app.err"))" [ "$(wc -l <"$E2E_TMP/app.err")" = 1 ]
  fi
fi
e2e_finish
