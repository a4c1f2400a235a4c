#!/bin/bash
# bench/win32_compare.sh [LINUX_BUILD] [WINDOWS_BUILD]: the Windows program
# under Wine side by side with the Linux build, one run: the executable's
# size and what it is made of (from the linker's map), the time from start
# to the first shown clock window and the resident memory after 3 s
# (medians of RUNS runs, default 5; Wine's server warm, as on a desktop where
# it already runs), and how late the 500 ms ticks land after the wall
# clock's whole and half seconds under Wine.
# Needs the cross build (make windows, and its win32_tick_probe target) and
# build/velmora.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
LINUX=${1:-$SRC/build}
WIN=${2:-$SRC/build-windows}
RUNS=${RUNS:-5}
[ -x "$LINUX/velmora" ] || { echo "win32_compare: $LINUX/velmora not built" >&2; exit 1; }
[ -f "$WIN/Velmora.exe" ] || { echo "win32_compare: $WIN/Velmora.exe not built (make windows)" >&2; exit 1; }
cmake --build "$WIN" --target win32_tick_probe >/dev/null

TMP=$(mktemp -d)
. "$(dirname "$0")/../tests/support/xserver.sh"
PIDS=()
stop_all() { local p; for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; PIDS=(); }
trap 'stop_all; xserver_cleanup; WINEPREFIX=$TMP/wine/prefix wineserver -k 2>/dev/null || true; rm -rf "$TMP"' EXIT

echo "== size"
strip -o "$TMP/velmora.stripped" "$LINUX/velmora"
printf '%-58s %9.1f\n' "Linux velmora, stripped (for comparison)" "$(awk -v n="$(stat -c %s "$TMP/velmora.stripped")" 'BEGIN { print n / 1024 }')"
python3 "$SRC/bench/win32_size.py" "$WIN/Velmora.map" "$WIN/Velmora.exe"
# The form descriptions as the program carries them, binary form streams
# with their pictures as bytes, against the picture files they hold.
kb() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1024 }'; }
forms=0 pictures=0
for f in "$WIN"/win32-resources/*-Unit*.bin; do forms=$((forms + $(stat -c %s "$f"))); done
for f in "$SRC"/resources/watch*.bmp "$SRC/resources/greeting.jpg"; do pictures=$((pictures + $(stat -c %s "$f"))); done
echo "the forms are $(kb $forms) KB as binary form streams for $(kb $pictures) KB of pictures (1x, 2x, 3x watch and"
echo "  the greeting); the watch has thousands of colours, so no 8-bit picture"

echo
echo "== start-up to the first shown window, resident memory after 3 s (median of $RUNS)"
"$SRC/tools/wine-prefix" "$TMP/wine" >/dev/null
. "$(dirname "$0")/../tests/support/wine_env.sh"
wine_env "$TMP/wine"
export LANG=C.UTF-8 WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winepulse.drv,winealsa.drv=d"
xserver_start || exit 1
wineserver -p  # stays up between the runs
mkdir -p "$TMP/lin" "$TMP/win"
cp "$LINUX/velmora" "$TMP/lin/"
cp "$WIN/Velmora.exe" "$TMP/win/"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
measure() {  # measure NAME DIR command...: prints "ms rss_kb" per run
  local name=$1 dir=$2 t0 t1 pid rss i; shift 2
  for i in $(seq 1 "$RUNS"); do
    rm -f "$dir/Zamtrel.ini"
    t0=$(date +%s%N)
    (cd "$dir" && exec "$@" >/dev/null 2>&1) &
    pid=$!
    until xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1; do sleep 0.002; done
    t1=$(date +%s%N)
    sleep 3
    rss=$(ps -o rss= -p "$pid" | tr -d ' ')
    echo "$(( (t1 - t0) / 1000000 )) $rss"
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
    while xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1; do sleep 0.05; done
  done >"$TMP/$name.runs"
}
measure linux "$TMP/lin" ./velmora
measure wine "$TMP/win" wine Velmora.exe
# Our prefix's server, not another user's: the one whose environment names it.
server_rss=
for p in $(pgrep -x wineserver64 2>/dev/null); do
  tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && server_rss=$(ps -o rss= -p "$p" | tr -d ' ')
done
printf '%-34s %12s %16s\n' "" "start (ms)" "resident (KB)"
for n in linux wine; do
  printf '%-34s %12s %16s\n' "$n" "$(cut -d' ' -f1 "$TMP/$n.runs" | median)" "$(cut -d' ' -f2 "$TMP/$n.runs" | median)"
done
printf '%-34s %12s %16s\n' "  + Wine's server (shared)" "" "${server_rss:-?}"

echo
echo "== tick lateness under Wine (ms after the whole and half second)"
wine "$WIN/win32_tick_probe.exe" 20
