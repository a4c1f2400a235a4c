#!/bin/bash
# bench/tick_cost.sh BUILD: CPU instructions per tick of the whole clock on the
# headless window system, counted by callgrind over 100 and 1100 ticks of
# BUILD/bench/tick_bench (the difference over 1000 cancels the start-up);
# then the X11 backend alone (bench/x11_idle_wakeups.sh): wake-ups, tick
# lateness idle and with every core busy, system calls per tick.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:?usage: $0 BUILD_DIR}
BENCH="$BUILD/bench/tick_bench"
[ -x "$BENCH" ] || { echo "tick_cost: $BENCH not built (cmake --build $BUILD --target tick_bench)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "tick_cost: valgrind is not installed" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# instructions N: Ir of a run of N ticks.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$TMP/cg.$1" "$BENCH" --ticks="$1" 2>"$TMP/log.$1" >/dev/null
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$TMP/log.$1"
}

few=$(instructions 100)
many=$(instructions 1100)
[ -n "$few" ] && [ -n "$many" ] || { echo "tick_cost: no instruction count from callgrind" >&2; cat "$TMP"/log.* >&2; exit 1; }
echo "tick cost (headless, callgrind): Ir(100 ticks) = $few, Ir(1100 ticks) = $many"
echo "tick cost: $(( (many - few) / 1000 )) instructions per tick"
"$HERE/x11_idle_wakeups.sh" "$BUILD"
