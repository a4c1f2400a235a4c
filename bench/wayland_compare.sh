#!/bin/bash
# bench/wayland_compare.sh [BUILD]: the clock on a private headless sway,
# natively (the Wayland backend) and through Xwayland (--backend=x11), one
# after the other in each of RUNS runs:
#   first frame   ms from the start to the first screenshot (grim, the whole
#                 output) that differs from the bare desktop; screenshots
#                 follow one another, so this is late by at most one grim
#   RSS, Pss, priv KiB at 3 s and at IDLE_SECONDS (VmRSS; Pss and
#                 Private_Clean + Private_Dirty of smaps_rollup)
#   wake-ups/s    context switches (voluntary and not) from 3 s over WAKE_SECONDS
#   calls/tick    system calls over TRACE_SECONDS of idling (strace -c), per
#                 tick (two a second); the compositor's and Xwayland's own
#                 work is not counted
# Medians over the runs. RUNS=3 IDLE_SECONDS=60 WAKE_SECONDS=10 TRACE_SECONDS=10.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/.." && pwd)
BUILD=${1:-$SRC/build}
RUNS=${RUNS:-3}
IDLE_SECONDS=${IDLE_SECONDS:-60}
WAKE_SECONDS=${WAKE_SECONDS:-10}
TRACE_SECONDS=${TRACE_SECONDS:-10}
[ -x "$BUILD/velmora" ] || { echo "wayland_compare: $BUILD/velmora not built" >&2; exit 1; }
command -v strace >/dev/null || { echo "wayland_compare: strace not found" >&2; exit 1; }
TMP=$(mktemp -d /tmp/velmora-wlbench.XXXXXX)
. "$SRC/tests/support/wayland.sh"
WL_PREV_TRAP="rm -rf $TMP"
trap 'wayland_cleanup; rm -rf "$TMP"' EXIT
sway_start --log "$TMP" || exit 1
# Xwayland needs a free X display among the first 33: without one, native only.
MODES=(native xwayland)
XD=
if grep -q "Failed to start Xwayland" "$TMP/sway.log"; then
  echo "wayland_compare: sway could not start Xwayland here; the native backend only" >&2
  MODES=(native)
else
  XD=$(sway_xdisplay)
fi
mkdir -p "$TMP/app"
cp "$BUILD/velmora" "$TMP/app/velmora"
grim -t ppm "$TMP/bare.ppm"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
kib() { awk -v k="$2" '$1 == k":" {print $2}' "$1"; }
ctx() { awk '/ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
memory() {  # memory PID -> "RSS PSS PRIVATE"
  local rss pss priv
  rss=$(kib "/proc/$1/status" VmRSS)
  pss=$(kib "/proc/$1/smaps_rollup" Pss)
  priv=$(( $(kib "/proc/$1/smaps_rollup" Private_Clean) + $(kib "/proc/$1/smaps_rollup" Private_Dirty) ))
  echo "$rss $pss $priv"
}

# one MODE: prints "frame rss3 pss3 priv3 rssN pssN privN wakeups calls"
one() {
  local mode=$1 t0 pid frame m3 mN c0 c1 calls
  printf '[Position]\nX=300\nY=200\n[Options]\nlaugh=0\n' >"$TMP/app/Zamtrel.ini"
  t0=$(now_ms)
  if [ "$mode" = native ]; then
    env -u DISPLAY "$TMP/app/velmora" >/dev/null 2>&1 &
  else
    env DISPLAY="$XD" "$TMP/app/velmora" --backend=x11 >/dev/null 2>&1 &
  fi
  pid=$!
  until ! grim -t ppm - | cmp -s - "$TMP/bare.ppm"; do :; done
  frame=$(($(now_ms) - t0))
  sleep "$(awk -v t="$t0" -v n="$(now_ms)" 'BEGIN { s = 3 - (n - t) / 1000; printf "%.3f", (s > 0 ? s : 0) }')"
  m3=$(memory $pid)
  c0=$(ctx $pid)
  sleep "$WAKE_SECONDS"
  c1=$(ctx $pid)
  calls=$(timeout -s INT "$TRACE_SECONDS" strace -f -c -p $pid 2>&1 >/dev/null | awk '$NF == "total" {print $4}')
  sleep "$(awk -v t="$t0" -v n="$(now_ms)" -v i="$IDLE_SECONDS" 'BEGIN { s = i - (n - t) / 1000; printf "%.3f", (s > 0 ? s : 0) }')"
  mN=$(memory $pid)
  kill $pid; wait $pid 2>/dev/null || true
  echo "$frame $m3 $mN $(awk -v a="$c0" -v b="$c1" -v s="$WAKE_SECONDS" 'BEGIN { printf "%.2f", (b - a) / s }') \
$(awk -v c="${calls:-0}" -v s="$TRACE_SECONDS" 'BEGIN { printf "%.1f", c / (2 * s) }')"
}

for r in $(seq "$RUNS"); do
  for mode in "${MODES[@]}"; do echo "$mode $(one $mode)" >>"$TMP/results"; done
done

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
printf '%-9s %8s %7s %7s %7s %7s %7s %7s %9s %10s\n' "" "frame ms" RSS3 Pss3 priv3 "RSS$IDLE_SECONDS" \
  "Pss$IDLE_SECONDS" "priv$IDLE_SECONDS" wakeups/s calls/tick
for mode in "${MODES[@]}"; do
  row=$mode
  for col in $(seq 2 10); do
    row="$row $(awk -v m=$mode -v c=$col '$1 == m {print $c}' "$TMP/results" | median)"
  done
  printf '%-9s %8s %7s %7s %7s %7s %7s %7s %9s %10s\n' $row
done
echo "($RUNS runs, medians; sway headless, pixman; the clock only, not the compositor or Xwayland)"
