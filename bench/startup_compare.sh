#!/bin/bash
# bench/startup_compare.sh [BUILD]: the real clock side by side with oclock,
# xclock and the floor (bench/floor.c: a bare Xlib + SHAPE program doing the
# clock's visible work; floor_xft draws its readout through Xft), all on one
# private Xvfb without a WM, started one after the other and measured in the
# same runs:
#   first map      ms from exec to the first mapped window
#   RSS, Pss, priv KiB at 3 s and at 60 s after the start (VmRSS; Pss and
#                  Private_Clean + Private_Dirty of smaps_rollup)
#   fonts          whether Xft, fontconfig or freetype is mapped (at 3 s / 60 s)
#   wake-ups/s     context switches over the idle window (3 s to 60 s)
#   CPU s/h        CPU time over the idle window (schedstat), per hour
#   calls          system calls per wake-up from a wait, traced by perf over
#                  TRACE_SECONDS of idling (bench/tick_trace.py): the mean,
#                  and the most in one tick (the tick that repaints)
#   late ms        how long after the whole or half second the wake-ups
#                  fall: median, p99, max; idle, and with every core busy
#                  (BUSY_SECONDS, one spinning process per core)
#   first menu     ms from the release of a right-click on the clock (held
#                  100 ms, as a user clicks) to its menu's map
#   first laugh    ms from the second press of a double-click on the clock to
#                  the first bytes of its sound (an ALSA file sink)
# Medians over RUNS runs; then the clock's ratios to oclock against the goals.
# RUNS=5 IDLE_SECONDS=60 TRACE_SECONDS=20 BUSY_SECONDS=10 by default;
# VELMORA=path measures another build of the clock; BEFORE=path adds a second
# build (the one before a change) to the same runs.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/.." && pwd)
BUILD=${1:-$SRC/build}
VELMORA=${VELMORA:-$BUILD/velmora}
RUNS=${RUNS:-5}
IDLE_SECONDS=${IDLE_SECONDS:-60}
TRACE_SECONDS=${TRACE_SECONDS:-20}
BUSY_SECONDS=${BUSY_SECONDS:-10}
BEFORE=${BEFORE:-}
PROGRAMS=(velmora ${BEFORE:+before} floor floor_xft xclock oclock)
CLOCKS=(velmora ${BEFORE:+before})
[ -x "$VELMORA" ] || { echo "startup_compare: $VELMORA not built" >&2; exit 1; }
[ -z "$BEFORE" ] || [ -x "$BEFORE" ] || { echo "startup_compare: $BEFORE not built" >&2; exit 1; }
for p in xclock oclock Xvfb cc perf python3 pkg-config; do
  command -v $p >/dev/null || { echo "startup_compare: $p missing (make bench installs it)" >&2; exit 1; }
done
pkg-config --exists xtst || { echo "startup_compare: libxtst-dev missing" >&2; exit 1; }

TMP=$(mktemp -d)
. "$(dirname "$0")/../tests/support/xserver.sh"
PIDS=()
stop_all() { local p; for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done; PIDS=(); }
trap 'stop_all; xserver_cleanup; rm -rf "$TMP"' EXIT

cc -O2 "$HERE/map_wait.c" -o "$TMP/map_wait" $(pkg-config --libs x11)
cc -O2 "$HERE/menu_probe.c" -o "$TMP/menu_probe" $(pkg-config --libs x11 xtst)
cc -O2 "$HERE/laugh_probe.c" -o "$TMP/laugh_probe" $(pkg-config --libs x11 xtst)
cc -O2 "$HERE/floor.c" -o "$TMP/floor" $(pkg-config --cflags --libs x11 xext)
cc -O2 -DFLOOR_XFT "$HERE/floor.c" -o "$TMP/floor_xft" $(pkg-config --cflags --libs x11 xext xft)
# Each clock in a folder of its own (its settings file lands beside it), its sound into a file.
for c in "${CLOCKS[@]}"; do
  mkdir -p "$TMP/$c"
  cp "$([ $c = velmora ] && echo "$VELMORA" || echo "$BEFORE")" "$TMP/$c/velmora"
  printf 'pcm.!default {\n type file\n slave.pcm { type null }\n file "%s"\n format "raw"\n}\n' "$TMP/$c/laugh.raw" >"$TMP/$c/asound.conf"
done
command_of() {
  case $1 in
    velmora|before) echo "env ALSA_CONFIG_PATH=$TMP/$1/asound.conf $TMP/$1/velmora" ;;
    floor) echo "$TMP/floor $SRC/resources/watch.bmp $SRC/resources/readout_glyphs.bin" ;;
    floor_xft) echo "$TMP/floor_xft $SRC/resources/watch.bmp" ;;
    *) echo "$1" ;;
  esac
}

rollup() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/smaps_rollup"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
private_kb() { echo $(( $(rollup $1 Private_Clean) + $(rollup $1 Private_Dirty) )); }
fonts_mapped() { grep -qE 'libXft|libfontconfig|libfreetype' "/proc/$1/maps" && echo yes || echo no; }
switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
cpu_ns() { cat /proc/$1/task/*/schedstat | awk '{n += $1} END {printf "%d", n}'; }
median() { printf '%s\n' "$@" | grep -v '^-$' | sort -g | awk '{v[NR] = $1} END {if (!NR) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
sleep_until() {  # sleep_until START_NS SECONDS: until SECONDS after START_NS
  local left=$(( $2 * 1000 - ($(date +%s%N) - $1) / 1000000 ))
  [ $left -gt 0 ] && sleep "$(awk -v m=$left 'BEGIN { printf "%.3f", m / 1000 }')" || true
}
# trace NAME SECONDS: perf over every program, then per-program tick figures into $TMP/NAME.ticks
trace() {
  local pidlist="" args=() p
  for p in "${PROGRAMS[@]}"; do pidlist+="${PID[$p]},"; args+=("$p=${PID[$p]}"); done
  perf record -q -k 1 -e raw_syscalls:sys_enter -e raw_syscalls:sys_exit -p "${pidlist%,}" \
    -o "$TMP/$1.data" -- sleep "$2" >/dev/null 2>&1
  local offset
  offset=$(python3 -c 'import time; print(time.clock_gettime_ns(time.CLOCK_REALTIME) - time.clock_gettime_ns(time.CLOCK_MONOTONIC))')
  perf script -i "$TMP/$1.data" -F pid,time,event,trace --ns 2>/dev/null >"$TMP/$1.txt"
  python3 "$HERE/tick_trace.py" "$TMP/$1.txt" "$offset" "${args[@]}" >"$TMP/$1.ticks"
}
field() { awk -v p="$2" -v f="$3" '$1 == p {print $f}' "$TMP/$1.ticks"; }

declare -A LAUGH MOST MAP RSS3 PSS3 PRIV3 FONT3 RSS60 PSS60 PRIV60 FONT60 WAKE CPUH CALLS LATE BUSY MENU TYPICAL
for run in $(seq 1 "$RUNS"); do
  xserver_start || exit 1
  declare -A PID STARTED WIN S0 C0
  for p in "${PROGRAMS[@]}"; do
    read -r pid ms win <<<"$("$TMP/map_wait" $(command_of $p))"
    PIDS+=($pid); PID[$p]=$pid; STARTED[$p]=$(date +%s%N); WIN[$p]=$win
    MAP[$p]+="$ms "
    sleep 0.5  # the next one starts on a quiet server
  done
  for p in "${PROGRAMS[@]}"; do
    sleep_until ${STARTED[$p]} 3
    RSS3[$p]+="$(rss_kb ${PID[$p]}) "; PSS3[$p]+="$(rollup ${PID[$p]} Pss) "
    PRIV3[$p]+="$(private_kb ${PID[$p]}) "; FONT3[$p]+="$(fonts_mapped ${PID[$p]}) "
    S0[$p]=$(switches ${PID[$p]}); C0[$p]=$(cpu_ns ${PID[$p]})
  done
  t0=$(date +%s%N)
  trace idle "$TRACE_SECONDS"
  for p in "${PROGRAMS[@]}"; do
    sleep_until ${STARTED[$p]} "$IDLE_SECONDS"
    RSS60[$p]+="$(rss_kb ${PID[$p]}) "; PSS60[$p]+="$(rollup ${PID[$p]} Pss) "
    PRIV60[$p]+="$(private_kb ${PID[$p]}) "; FONT60[$p]+="$(fonts_mapped ${PID[$p]}) "
    WAKE[$p]+="$(awk -v a=${S0[$p]} -v b=$(switches ${PID[$p]}) -v s=$((IDLE_SECONDS - 3)) 'BEGIN { printf "%.2f", (b - a) / s }') "
    CPUH[$p]+="$(awk -v a=${C0[$p]} -v b=$(cpu_ns ${PID[$p]}) -v s=$((IDLE_SECONDS - 3)) 'BEGIN { printf "%.3f", (b - a) / 1e9 * 3600 / s }') "
    CALLS[$p]+="$(field idle $p 3) "; LATE[$p]+="$(field idle $p 4)/$(field idle $p 5)/$(field idle $p 6) "
    MOST[$p]+="$(field idle $p 7) "; TYPICAL[$p]=$(field idle $p 8)
  done
  SPIN=()
  for _ in $(seq 1 "$(nproc)"); do (while :; do :; done) & SPIN+=($!); done
  trace busy "$BUSY_SECONDS"
  kill "${SPIN[@]}"; wait "${SPIN[@]}" 2>/dev/null || true
  for p in "${PROGRAMS[@]}"; do BUSY[$p]+="$(field busy $p 4)/$(field busy $p 5)/$(field busy $p 6) "; done
  for c in "${CLOCKS[@]}"; do
    MENU[$c]+="$("$TMP/menu_probe" ${WIN[$c]} 80 150) "
    rm -f "$TMP/$c/laugh.raw"
    LAUGH[$c]+="$("$TMP/laugh_probe" ${WIN[$c]} 82 140 "$TMP/$c/laugh.raw") "
  done
  stop_all
  unset PID STARTED WIN S0 C0
done

part() { local v; for v in "$@"; do echo "$v" | cut -d/ -f$N; done; }
late3() { local N; local out=""; for N in 1 2 3; do out+="$(median $(part $1))/"; done; echo "${out%/}"; }
most() { printf '%s\n' "$@" | sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}'; }

echo "side by side on one Xvfb, no WM; medians of $RUNS runs; load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-10s %6s | %6s %6s %6s %4s | %6s %6s %6s %4s | %7s %7s %9s | %-20s %-20s | %s\n' program "map ms" \
  "RSS3" "Pss3" "priv3" font "RSS60" "Pss60" "priv60" font "wake/s" "CPU s/h" "calls/max" \
  "late idle med/p99/max" "late busy med/p99/max" "first menu/laugh ms"
for p in "${PROGRAMS[@]}"; do
  printf '%-10s %6s | %6s %6s %6s %4s | %6s %6s %6s %4s | %7s %7s %9s | %-20s %-20s | %s\n' $p "$(median ${MAP[$p]})" \
    "$(median ${RSS3[$p]})" "$(median ${PSS3[$p]})" "$(median ${PRIV3[$p]})" "$(most ${FONT3[$p]})" \
    "$(median ${RSS60[$p]})" "$(median ${PSS60[$p]})" "$(median ${PRIV60[$p]})" "$(most ${FONT60[$p]})" \
    "$(median ${WAKE[$p]})" "$(median ${CPUH[$p]})" "$(median ${CALLS[$p]})/$(median ${MOST[$p]})" \
    "$(late3 "${LATE[$p]}")" "$(late3 "${BUSY[$p]}")" "${MENU[$p]:+$(median ${MENU[$p]}) / $(median ${LAUGH[$p]})}"
done
echo "typical ticks of each (the commonest sequences of system calls between two wake-ups):"
for p in "${PROGRAMS[@]}"; do echo "  $p: ${TYPICAL[$p]}"; done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }'; }
v() { median $(eval echo \${$1[velmora]}); }
o() { median $(eval echo \${$1[oclock]}); }
echo "velmora / oclock: first map $(ratio $(v MAP) $(o MAP))x (goal <= 1.1), VmRSS $(ratio $(v RSS3) $(o RSS3))x at 3 s," \
  "$(ratio $(v RSS60) $(o RSS60))x at 60 s (goal <= 0.9), Pss $(ratio $(v PSS3) $(o PSS3))x / $(ratio $(v PSS60) $(o PSS60))x (goal <= 1.5)"
echo "velmora: $(v WAKE) wake-ups/s (goal exactly 2), $(v CALLS) system calls per tick, $(v MOST) at most (goal <= 5)," \
  "font library mapped while ticking: $(most ${FONT60[velmora]}) (goal no)"
