#!/bin/bash
# The Windows program under Wine, often descheduled: stopped 0.15 s and let
# run 0.05 s, in cycles, for 10 s, it still shows every second, and
# afterwards it shows the time as it is.
. "$(dirname "$0")/lib.sh"

CYCLE_SECONDS=10
MIN_TEXTS=7  # of about 10; a loaded machine may lose a few more on top of the stops

# The readout's pixels, as one line of hex (its paint is not read back as text).
readout_sum() { w32_readout_shot "$E2E_TMP/readout.png" && convert "$E2E_TMP/readout.png" rgb:- 2>/dev/null | md5sum | cut -c1-32; }

# sample FILE: the readout's sum, about ten times a second, one line each, until killed.
sample() { while :; do readout_sum; sleep 0.05; done >"$1"; }

# texts FILE: how many readouts it holds, each seen at least twice in a row
# (a single sight may have caught a paint half done).
texts() { uniq -c "$1" | awk '$1 >= 2 { print $2 }' | sort -u | grep -c .; }

# Never leave the clock stopped: it could not end.
trap '[ -n "${APP_PID:-}" ] && kill -CONT "$APP_PID" 2>/dev/null; w32_cleanup' EXIT

w32_start
dir=$(w32_app_dir stopped)
if w32_launch "$dir"; then
  sleep 1
  sample "$E2E_TMP/sums" &
  SAMPLER=$!
  E2E_PIDS+=($SAMPLER)
  cycles=$(e2e_stop_cont_cycles "$APP_PID" "$CYCLE_SECONDS")
  kill "$SAMPLER"
  wait "$SAMPLER" 2>/dev/null
  n=$(texts "$E2E_TMP/sums")
  check "stopped and let run $cycles times in ${CYCLE_SECONDS} s: the readout showed $n times (at least $MIN_TEXTS, $(grep -c . "$E2E_TMP/sums") looks)" \
    [ "$n" -ge "$MIN_TEXTS" ]
  w32_ticks "afterwards"
  w32_stop
fi
e2e_finish
