#!/bin/bash
# bench/x11_idle_wakeups.sh BUILD: builds x11_idle_wakeups.cpp against BUILD's
# platform_x11 and core libraries and runs it under a private Xvfb: idle, and
# with one spinning process per core; perf counts its system calls per tick
# (bench/tick_trace.py) when it is installed.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/.." && pwd)
BUILD=${1:?build dir}
TICKS=${TICKS:-20}
TMP=$(mktemp -d)
. "$(dirname "$0")/../tests/support/xserver.sh"
SPIN=()
trap '[ ${#SPIN[@]} -gt 0 ] && kill "${SPIN[@]}" 2>/dev/null; rm -rf "$TMP"; xserver_cleanup' EXIT
LIBS=$(ls "$BUILD"/libplatform_x11.a "$BUILD"/libplatform_posix.a "$BUILD"/libcore.a "$BUILD"/resources/libresources.a 2>/dev/null)
g++ -std=c++20 -O2 -I"$SRC" "$HERE/x11_idle_wakeups.cpp" -Wl,--start-group $LIBS -Wl,--end-group \
  -ldl $(pkg-config --libs x11 xext xft fontconfig xrandr) -o "$TMP/idle"
xserver_start --size 800x600 || exit 1

# measure NAME: one run; with perf, its system calls over the ticks after the first two seconds
measure() {
  "$TMP/idle" "$TICKS" >"$TMP/$1.out" &
  local pid=$!
  if command -v perf >/dev/null; then
    sleep 2
    perf record -q -k 1 -e raw_syscalls:sys_enter -e raw_syscalls:sys_exit -p $pid -o "$TMP/$1.data" \
      -- sleep $(( TICKS / 2 - 3 )) >/dev/null 2>&1 || true
    local offset
    offset=$(python3 -c 'import time; print(time.clock_gettime_ns(time.CLOCK_REALTIME) - time.clock_gettime_ns(time.CLOCK_MONOTONIC))')
    perf script -i "$TMP/$1.data" -F pid,time,event,trace --ns 2>/dev/null >"$TMP/$1.txt" || true
    python3 "$HERE/tick_trace.py" "$TMP/$1.txt" "$offset" "x11=$pid" >"$TMP/$1.ticks" || true
  fi
  wait $pid
  echo "$1: $(cat "$TMP/$1.out")"
  [ -s "$TMP/$1.ticks" ] && awk '{print "  system calls per tick " $3 ", at most " $7 "; typical ticks: " $8}' "$TMP/$1.ticks"
  return 0
}
measure idle
for _ in $(seq 1 "$(nproc)"); do (while :; do :; done) & SPIN+=($!); done
measure busy
kill "${SPIN[@]}"; wait "${SPIN[@]}" 2>/dev/null || true; SPIN=()
