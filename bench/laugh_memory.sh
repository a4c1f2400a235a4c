#!/bin/bash
# bench/laugh_memory.sh [BUILD]: what a laugh costs the clock, on a private
# Xvfb without a WM:
#   looping library  the clock's VmRSS and private KiB (Private_Clean +
#                    Private_Dirty of smaps_rollup) every 5 s for SECONDS
#                    after the top of a faked hour whose laugh meets a sound
#                    library that never returns (ALSA_CONFIG_PATH=/dev/zero:
#                    libasound parses zeros for ever), its processes, and
#                    whether libasound is mapped in the clock
#   first laugh      ms from a double-click's second press to the first bytes
#                    of its sound (bench/laugh_probe.c, an ALSA file sink),
#                    and the clock's VmRSS / private KiB just before and 1 s
#                    after the laugh's end; medians of RUNS double-clicks
# VELMORA=path measures another build; BEFORE=path adds the build before a
# change to the same runs. SECONDS_LOOP=60 RUNS=5 by default.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/.." && pwd)
BUILD=${1:-$SRC/build}
VELMORA=${VELMORA:-$BUILD/velmora}
BEFORE=${BEFORE:-}
SECONDS_LOOP=${SECONDS_LOOP:-60}
RUNS=${RUNS:-5}
CLOCKS=(velmora ${BEFORE:+before})
FAKETIME_LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
[ -n "$FAKETIME_LIB" ] || { echo "laugh_memory: libfaketime missing" >&2; exit 1; }
for p in Xvfb cc pkg-config; do command -v $p >/dev/null || { echo "laugh_memory: $p missing" >&2; exit 1; }; done

TMP=$(mktemp -d)
. "$(dirname "$0")/../tests/support/xserver.sh"
PIDS=()
stop_all() { local p; for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done; PIDS=(); }
trap 'stop_all; xserver_cleanup; rm -rf "$TMP"' EXIT
cc -O2 "$HERE/map_wait.c" -o "$TMP/map_wait" $(pkg-config --libs x11)
cc -O2 "$HERE/laugh_probe.c" -o "$TMP/laugh_probe" $(pkg-config --libs x11 xtst)
for c in "${CLOCKS[@]}"; do
  mkdir -p "$TMP/$c"
  cp "$([ $c = velmora ] && echo "$VELMORA" || echo "$BEFORE")" "$TMP/$c/velmora"
  printf 'pcm.!default { type file slave.pcm { type null } file "%s" format "raw" }\n' "$TMP/$c/laugh.raw" >"$TMP/$c/asound.conf"
done

xserver_start || exit 1

rollup() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/smaps_rollup"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
private_kb() { echo $(( $(rollup $1 Private_Clean) + $(rollup $1 Private_Dirty) )); }
descendants() { local n=0 c; for c in $(cat /proc/$1/task/*/children 2>/dev/null); do n=$((n + 1)); done; echo $n; }
asound() { grep -q libasound "/proc/$1/maps" && echo yes || echo no; }
median() { printf '%s\n' "$@" | grep -v '^-$' | sort -g | awk '{v[NR] = $1} END {if (!NR) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# The looping library: both clocks laugh at the same faked hour, 2 s after their start.
declare -A PID
for c in "${CLOCKS[@]}"; do
  read -r pid _ _ <<<"$("$TMP/map_wait" env LD_PRELOAD="$FAKETIME_LIB" FAKETIME="@2026-12-22 13:59:58" \
    ALSA_CONFIG_PATH=/dev/zero "$TMP/$c/velmora")"
  PIDS+=($pid); PID[$c]=$pid
done
t0=$(date +%s)
echo "a sound library that never returns (ALSA_CONFIG_PATH=/dev/zero), the laugh at 2 s:"
printf '%-8s %5s | %-28s | %s\n' clock "s" "VmRSS KiB / private KiB" "children, libasound mapped"
for s in $(seq 0 5 "$SECONDS_LOOP"); do
  while [ $(( $(date +%s) - t0 )) -lt $s ]; do sleep 0.1; done
  for c in "${CLOCKS[@]}"; do
    printf '%-8s %5s | %-28s | %s\n' $c $s "$(rss_kb ${PID[$c]}) / $(private_kb ${PID[$c]})" \
      "$(descendants ${PID[$c]}), $(asound ${PID[$c]})"
  done
done
stop_all

# The first laugh and the laughs after it, into a file.
xserver_start || exit 1
declare -A WIN LAT RSSB PRIVB RSSA PRIVA
for c in "${CLOCKS[@]}"; do
  read -r pid _ win <<<"$("$TMP/map_wait" env ALSA_CONFIG_PATH="$TMP/$c/asound.conf" "$TMP/$c/velmora")"
  PIDS+=($pid); PID[$c]=$pid; WIN[$c]=$win
done
sleep 3
for run in $(seq 1 "$RUNS"); do
  for c in "${CLOCKS[@]}"; do
    RSSB[$c]+="$(rss_kb ${PID[$c]}) "; PRIVB[$c]+="$(private_kb ${PID[$c]}) "
    rm -f "$TMP/$c/laugh.raw"
    LAT[$c]+="$("$TMP/laugh_probe" ${WIN[$c]} 82 140 "$TMP/$c/laugh.raw") "
    sleep 5.2  # the laugh's 4.05 s, and a second
    RSSA[$c]+="$(rss_kb ${PID[$c]}) "; PRIVA[$c]+="$(private_kb ${PID[$c]}) "
  done
done
echo "laughs into a file sink, medians of $RUNS (the first laugh is run 1: $(for c in "${CLOCKS[@]}"; do echo -n "$c $(echo ${LAT[$c]} | cut -d' ' -f1) ms "; done)):"
printf '%-8s %10s | %-24s | %-24s | %s\n' clock "laugh ms" "before VmRSS / private" "after VmRSS / private" "libasound mapped"
for c in "${CLOCKS[@]}"; do
  printf '%-8s %10s | %-24s | %-24s | %s\n' $c "$(median ${LAT[$c]})" \
    "$(median ${RSSB[$c]}) / $(median ${PRIVB[$c]})" "$(median ${RSSA[$c]}) / $(median ${PRIVA[$c]})" "$(asound ${PID[$c]})"
done
