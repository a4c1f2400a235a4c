#!/bin/bash
# bench/startup_compare.sh [BUILD]: the real clock (BUILD/velmora, default
# build/velmora) side by side with xclock and oclock under a private Xvfb
# without a WM: time from exec to the first mapped window, resident memory
# after 3 s, CPU time (utime+stime) and wake-ups per second (voluntary plus
# involuntary context switches) over IDLE_SECONDS of idling; medians of RUNS
# runs, and ratios to oclock. RUNS=3 IDLE_SECONDS=60 by default.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SRC/build}
RUNS=${RUNS:-3}
IDLE_SECONDS=${IDLE_SECONDS:-60}
PROGRAMS=(velmora xclock oclock)
[ -x "$BUILD/velmora" ] || { echo "startup_compare: $BUILD/velmora not built" >&2; exit 1; }
for p in xclock oclock Xvfb cc; do command -v $p >/dev/null || { echo "startup_compare: $p missing" >&2; exit 1; }; done

TMP=$(mktemp -d)
PIDS=()
stop_all() { local p; for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done; PIDS=(); }
trap 'stop_all; rm -rf "$TMP"' EXIT

# The waiter: listens for maps on the root before it forks, so none is missed;
# prints "<pid> <ms>" from just before exec to the first map, and leaves the
# program running.
cat >"$TMP/map_wait.c" <<'C'
#include <X11/Xlib.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>
static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    Display* d = XOpenDisplay(NULL);
    if (!d) return 1;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    double start = nowMs();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1); dup2(null, 2);
        close(ConnectionNumber(d));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == MapNotify) break;
    }
    printf("%d %.1f\n", (int)pid, nowMs() - start);
    return 0;
}
C
cc -O2 "$TMP/map_wait.c" -o "$TMP/map_wait" $(pkg-config --libs x11)
mkdir -p "$TMP/app" && cp "$BUILD/velmora" "$TMP/app/velmora"  # its settings file would land beside it
command_of() { case $1 in velmora) echo "$TMP/app/velmora" ;; *) echo "$1" ;; esac; }

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
switches() { awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"; }
cpu_ticks() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }  # utime + stime
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
HZ=$(getconf CLK_TCK)

declare -A MAP RSS CPU WAKE
for run in $(seq 1 "$RUNS"); do
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$TMP/display" >"$TMP/xvfb.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 1 500); do [ -s "$TMP/display" ] && break; sleep 0.01; done
  [ -s "$TMP/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(cat "$TMP/display")
  declare -A PID STARTED
  for p in "${PROGRAMS[@]}"; do
    read -r pid ms <<<"$("$TMP/map_wait" $(command_of $p))"
    PIDS+=($pid); PID[$p]=$pid; STARTED[$p]=$(date +%s%N)
    MAP[$p]+="$ms "
    sleep 0.5  # the next one starts on a quiet server
  done
  for p in "${PROGRAMS[@]}"; do
    left=$(( 3000 - ($(date +%s%N) - ${STARTED[$p]}) / 1000000 ))
    [ $left -gt 0 ] && sleep "$(awk -v m=$left 'BEGIN { printf "%.3f", m / 1000 }')"
    RSS[$p]+="$(rss_kb ${PID[$p]}) "
  done
  declare -A S0
  for p in "${PROGRAMS[@]}"; do S0[$p]=$(switches ${PID[$p]}); done
  sleep "$IDLE_SECONDS"
  for p in "${PROGRAMS[@]}"; do
    WAKE[$p]+="$(awk -v a=${S0[$p]} -v b=$(switches ${PID[$p]}) -v s=$IDLE_SECONDS 'BEGIN { printf "%.2f", (b - a) / s }') "
    CPU[$p]+="$(( $(cpu_ticks ${PID[$p]}) * 1000 / HZ )) "
  done
  stop_all
  unset PID STARTED S0
done

echo "start-up and idle cost, medians of $RUNS runs (idle $IDLE_SECONDS s), private Xvfb, no WM:"
printf '%-8s %14s %10s %16s %14s\n' program "first map ms" "RSS KiB" "CPU ms (total)" "wake-ups/s"
for p in "${PROGRAMS[@]}"; do
  printf '%-8s %14s %10s %16s %14s\n' $p "$(median ${MAP[$p]})" "$(median ${RSS[$p]})" "$(median ${CPU[$p]})" "$(median ${WAKE[$p]})"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }'; }
vm=$(median ${MAP[velmora]}) om=$(median ${MAP[oclock]}) vr=$(median ${RSS[velmora]}) orss=$(median ${RSS[oclock]})
vw=$(median ${WAKE[velmora]})
echo "velmora / oclock: first map $(ratio $vm $om)x (target <= 2.5x), RSS $(ratio $vr $orss)x (target <= 1.6x)"
echo "velmora idle wake-ups: $vw per second (target exactly 2: the two ticks)"
