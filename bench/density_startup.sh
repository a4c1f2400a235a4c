#!/bin/bash
# bench/density_startup.sh [BUILD [OTHER_BUILD]]: the clock's start-up at each
# screen density it is drawn for, under a private 3840x2160 Xvfb without a WM:
# time from exec to the first mapped window and resident memory after 3 s, at
# Xft.dpi 96 (s = 1), 192 (s = 2) and 288 (s = 3); medians of RUNS runs (5 by
# default). With OTHER_BUILD, that build's clock (another branch, say) at
# s = 1 beside it, started in turn with ours on the same server.
# DENSITIES="1 2" measures only those.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SRC/build}
OTHER=${2:-}
RUNS=${RUNS:-5}
DENSITIES=${DENSITIES:-1 2 3}
[ -x "$BUILD/velmora" ] || { echo "density_startup: $BUILD/velmora not built" >&2; exit 1; }
[ -z "$OTHER" ] || [ -x "$OTHER/velmora" ] || { echo "density_startup: $OTHER/velmora not built" >&2; exit 1; }
for p in Xvfb xrdb cc pkg-config; do command -v $p >/dev/null || { echo "density_startup: $p missing" >&2; exit 1; }; done

TMP=$(mktemp -d)
. "$(dirname "$0")/../tests/support/xserver.sh"
PIDS=()
stop_all() { local p; for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done; PIDS=(); }
trap 'stop_all; xserver_cleanup; rm -rf "$TMP"' EXIT

cc -O2 "$SRC/bench/map_wait.c" -o "$TMP/map_wait" $(pkg-config --libs x11)
# Each clock in a folder of its own: its settings file lands beside it.
mkdir -p "$TMP/ours" && cp "$BUILD/velmora" "$TMP/ours/velmora"
[ -z "$OTHER" ] || { mkdir -p "$TMP/other" && cp "$OTHER/velmora" "$TMP/other/velmora"; }

rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One start of a clock on a fresh server whose resources say dpi: "<ms> <KiB>".
measure() {  # measure BINARY DPI
  xserver_start --size 3840x2160 || exit 1
  echo "Xft.dpi: $2" | xrdb -merge
  local pid ms
  read -r pid ms _ <<<"$("$TMP/map_wait" "$1")"
  PIDS+=($pid)
  sleep 3
  echo "$ms $(rss_kb "$pid")"
  stop_all
  xserver_stop  # measure runs in a command substitution: the exit trap never sees this server
}

declare -A MAP RSS
CASES=()
for s in $DENSITIES; do CASES+=("ours:$s"); done
[ -z "$OTHER" ] || CASES+=("other:1")
for run in $(seq 1 "$RUNS"); do
  for c in "${CASES[@]}"; do  # interleaved, so a busy moment of the machine falls on all of them
    read -r ms kb <<<"$(measure "$TMP/${c%%:*}/velmora" $((96 * ${c#*:})))"
    MAP[$c]+="$ms "
    RSS[$c]+="$kb "
  done
done

echo "start-up by screen density, medians of $RUNS runs, private 3840x2160 Xvfb, no WM:"
echo "  this:  $BUILD/velmora"
[ -z "$OTHER" ] || echo "  other: $OTHER/velmora"
printf '%-12s %14s %10s\n' clock "first map ms" "RSS KiB"
for c in "${CASES[@]}"; do
  case ${c%%:*} in ours) name=this ;; *) name=other ;; esac
  printf '%-12s %14s %10s\n' "$name s=${c#*:}" "$(median ${MAP[$c]})" "$(median ${RSS[$c]})"
done
