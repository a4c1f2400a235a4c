#!/bin/bash
# A clock that is often descheduled (a loaded machine, a paused VM): stopped
# 0.15 s and let run 0.05 s, in cycles, for 10 s, it still shows every second
# (a wake-up late by more than a tenth of a second once counted as a change
# of the system time and skipped its tick, and the time spent stopped did
# not count towards a sleep: the readout changed once or twice in 10 s), and
# afterwards it shows the time as it is.
. "$(dirname "$0")/lib.sh"

export TZ=UTC  # the readout and the expected texts in the same zone
CYCLE_SECONDS=10
MIN_TEXTS=7  # of about 10; a loaded machine may lose a few more on top of the stops

# sample FILE: the readout, every 50 ms, one line each, until killed.
sample() { while :; do e2e_readout "$WIN"; sleep 0.05; done >"$1"; }

# shows_now: the readout names the present second (give or take one).
shows_now() {
  local r t d i
  for i in $(seq 1 30); do
    r=$(e2e_readout "$WIN")
    t=$(date +%s)
    for d in -1 0 1; do [ "$r" = "$(printf ' %(%H:%M:%S)T ' $((t + d)))" ] && return 0; done
    sleep 0.05
  done
  echo "  readout '$r' at $(printf '%(%H:%M:%S)T' "$t")" >&2
  return 1
}

# Never leave the clock stopped: it could not end.
trap '[ -n "${APP_PID:-}" ] && kill -CONT "$APP_PID" 2>/dev/null; e2e_cleanup' EXIT

e2e_start
dir=$(e2e_app_dir stopped)
if e2e_launch "$dir"; then
  sleep 1
  sample "$E2E_TMP/texts" &
  SAMPLER=$!
  E2E_PIDS+=($SAMPLER)
  cycles=$(e2e_stop_cont_cycles "$APP_PID" "$CYCLE_SECONDS")
  kill "$SAMPLER"
  wait "$SAMPLER" 2>/dev/null
  texts=$(grep -c . <(sort -u "$E2E_TMP/texts"))
  check "stopped and let run $cycles times in ${CYCLE_SECONDS} s: the readout showed $texts times (at least $MIN_TEXTS)" \
    [ "$texts" -ge "$MIN_TEXTS" ]
  [ "$texts" -ge "$MIN_TEXTS" ] || uniq -c "$E2E_TMP/texts" >&2  # what it showed, and how long
  check "then it shows the time as it is" shows_now
  e2e_stop
fi
e2e_finish
