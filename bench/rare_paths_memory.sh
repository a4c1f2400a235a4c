#!/bin/bash
# bench/rare_paths_memory.sh [BUILD]: what the rare paths leave in the clock,
# on a private Xvfb without a WM: its VmRSS and private KiB (Private_Clean +
# Private_Dirty of smaps_rollup) at idle (3 s after the map), then 5 s after
# each path ended, one after the other: the first menu (opened and closed by
# bench/menu_probe.c), the about window (chosen in the menu, then hidden by
# Escape), a laugh (a double-click, into an ALSA file sink); and whether a
# font library or libasound is mapped then. LANG selects the menu's language
# (C by default; ja_JP.UTF-8 takes the font stack for its CJK captions).
# VELMORA=path measures another build; BEFORE=path adds the build before a
# change to the same run. Run it on cores of its own: taskset -c 12,13.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/.." && pwd)
BUILD=${1:-$SRC/build}
VELMORA=${VELMORA:-$BUILD/velmora}
BEFORE=${BEFORE:-}
LANG_RUN=${LANG:-C}
CLOCKS=(${BEFORE:+before} velmora)
for p in Xvfb cc pkg-config xdotool; do command -v $p >/dev/null || { echo "rare_paths_memory: $p missing" >&2; exit 1; }; done

TMP=$(mktemp -d)
. "$(dirname "$0")/../tests/support/xserver.sh"
PIDS=()
stop_all() { local p; for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done; PIDS=(); }
trap 'stop_all; xserver_cleanup; rm -rf "$TMP"' EXIT
cc -O2 "$HERE/map_wait.c" -o "$TMP/map_wait" $(pkg-config --libs x11)
cc -O2 "$HERE/menu_probe.c" -o "$TMP/menu_probe" $(pkg-config --libs x11 xtst)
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
mapped() {
  local m=""
  grep -qE 'libXft|libfontconfig|libfreetype' "/proc/$1/maps" && m+="fonts "
  grep -q libasound "/proc/$1/maps" && m+="asound"
  echo "${m:-none}"
}
sample() { echo "$(rss_kb $1) / $(private_kb $1) [$(mapped $1)]"; }

declare -A ROW
for c in "${CLOCKS[@]}"; do
  read -r pid _ win <<<"$(cd "$TMP/$c" && "$TMP/map_wait" env LANGUAGE= LC_ALL= LC_MESSAGES= LANG="$LANG_RUN" \
    ALSA_CONFIG_PATH="$TMP/$c/asound.conf" ./velmora)"
  PIDS+=($pid)
  sleep 3
  ROW[$c,idle]=$(sample $pid)
  "$TMP/menu_probe" $win 75 95 >/dev/null
  sleep 5
  ROW[$c,menu]=$(sample $pid)
  # The about window: the menu's second item; Escape hides it.
  read -r x y <<<"$(xdotool getwindowgeometry "$win" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}')"
  xdotool mousemove $((x + 75)) $((y + 95)) sleep 0.2 click 3 sleep 0.5 key Down Down Return sleep 1.5
  about=$(xdotool getwindowfocus 2>/dev/null || true)
  xdotool key Escape
  sleep 5
  ROW[$c,about]=$(sample $pid)
  "$TMP/laugh_probe" $win 82 140 "$TMP/$c/laugh.raw" >/dev/null
  sleep 9.1  # the laugh's 4.05 s, then 5 s
  ROW[$c,laugh]=$(sample $pid)
  kill $pid
done
echo "LANG=$LANG_RUN: VmRSS KiB / private KiB [libraries mapped], 5 s after each path"
printf '%-22s' "state"; for c in "${CLOCKS[@]}"; do printf ' | %-34s' $c; done; echo
for s in idle menu about laugh; do
  printf '%-22s' "$s"
  for c in "${CLOCKS[@]}"; do printf ' | %-34s' "${ROW[$c,$s]}"; done
  echo
done
