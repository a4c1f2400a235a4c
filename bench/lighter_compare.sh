#!/bin/bash
# bench/lighter_compare.sh [BUILD]: what the clock holds, side by side with
# oclock, xclock, wmclock and the floor (bench/floor.c, a bare Xlib + SHAPE
# program doing the clock's visible work), all on one private Xvfb without a
# WM, started one after the other and measured in the same runs:
#   map ms          from exec to the first mapped window
#   RSS, Pss, priv  KiB at 3 s and 60 s after the start (VmRSS; Pss and
#                   Private_Clean + Private_Dirty of smaps_rollup)
#   where           the private KiB at 60 s by mapping: the executable's
#                   code, its read-only data, its relocated data (RELRO), its
#                   data and bss, the heap, stacks, other anonymous memory and
#                   the shared libraries' pages
#   rare paths      the clock's RSS / Pss / private 5 s after its menu
#                   (right-click, Escape), 5 s after its about window (chosen
#                   from the menu, then clicked away) and 5 s after a laugh's
#                   end (a double-click; the sound into an ALSA file sink)
# then, for the clock alone, against the size of its settings file (1 KB to
# 100 MB of comment lines before its keys):
#   start ms        exec to the first map
#   drag ms         a drag's release to the file's last replacement
#                   (bench/drag_probe.c)
# and the sizes of the executables and what makes up the clock's (its
# sections; the Windows program's by bench/win32_size.py when WIN_BUILD holds
# one built with its map). Medians of RUNS runs; ratios to oclock and the floor.
# RUNS=7 IDLE_SECONDS=60 SIZES="1K 1M 10M 100M" by default; VELMORA=path
# measures another build; BEFORE=path adds a second build (the one before a
# change) to the same runs.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/.." && pwd)
BUILD=${1:-$SRC/build}
VELMORA=${VELMORA:-$BUILD/velmora}
BEFORE=${BEFORE:-}
RUNS=${RUNS:-7}
IDLE_SECONDS=${IDLE_SECONDS:-60}
SIZES=${SIZES:-1K 1M 10M 100M}
WIN_BUILD=${WIN_BUILD:-$SRC/build-windows}
CLOCKS=(velmora ${BEFORE:+before})
PROGRAMS=("${CLOCKS[@]}" floor wmclock xclock oclock)
[ -x "$VELMORA" ] || { echo "lighter_compare: $VELMORA not built" >&2; exit 1; }
[ -z "$BEFORE" ] || [ -x "$BEFORE" ] || { echo "lighter_compare: $BEFORE not built" >&2; exit 1; }
for p in oclock xclock wmclock xdotool Xvfb cc pkg-config readelf size; do
  command -v $p >/dev/null || { echo "lighter_compare: $p missing (make bench installs it)" >&2; exit 1; }
done
pkg-config --exists xtst || { echo "lighter_compare: libxtst-dev missing" >&2; exit 1; }

TMP=$(mktemp -d)
. "$HERE/../tests/support/xserver.sh"
PIDS=()
stop_all() { local p; for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null || true; done; PIDS=(); }
trap 'stop_all; xserver_cleanup; rm -rf "$TMP"' EXIT

cc -O2 "$HERE/map_wait.c" -o "$TMP/map_wait" $(pkg-config --libs x11)
cc -O2 "$HERE/menu_probe.c" -o "$TMP/menu_probe" $(pkg-config --libs x11 xtst)
cc -O2 "$HERE/laugh_probe.c" -o "$TMP/laugh_probe" $(pkg-config --libs x11 xtst)
cc -O2 "$HERE/drag_probe.c" -o "$TMP/drag_probe" $(pkg-config --libs x11 xtst)
cc -O2 "$HERE/floor.c" -o "$TMP/floor" $(pkg-config --cflags --libs x11 xext)
binary_of() { [ $1 = velmora ] && echo "$VELMORA" || echo "$BEFORE"; }
# Each clock in a folder of its own (its settings file lands beside it), its sound into a file.
for c in "${CLOCKS[@]}"; do
  mkdir -p "$TMP/$c"
  cp "$(binary_of $c)" "$TMP/$c/velmora"
  printf 'pcm.!default {\n type file\n slave.pcm { type null }\n file "%s"\n format "raw"\n}\n' "$TMP/$c/laugh.raw" >"$TMP/$c/asound.conf"
done
sync  # the copies' pages clean, as an installed program's are
# ... and in the page cache as an installed program is, read in, not
# written: a copy just written sits there in large folios, and a fault in one
# maps all of it (180 KiB of the clock's code where read-in pages give 64).
# Read in again at once, so that no start is a cold one.
uncache() {
  python3 -c 'import os, sys; fd = os.open(sys.argv[1], os.O_RDONLY); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)' "$1"
  cat "$1" >/dev/null
}
for c in "${CLOCKS[@]}"; do uncache "$TMP/$c/velmora"; done
uncache "$TMP/floor"
command_of() {
  case $1 in
    velmora|before) echo "env ALSA_CONFIG_PATH=$TMP/$1/asound.conf $TMP/$1/velmora" ;;
    floor) echo "$TMP/floor $SRC/resources/watch.bmp $SRC/resources/readout_glyphs.bin" ;;
    *) echo "$1" ;;
  esac
}

rollup() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/smaps_rollup"; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
private_kb() { echo $(( $(rollup $1 Private_Clean) + $(rollup $1 Private_Dirty) )); }
median() { printf '%s\n' "$@" | grep -v '^-$' | sort -g | awk '{v[NR] = $1} END {if (!NR) print "-"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
sleep_until() {  # sleep_until START_NS SECONDS: until SECONDS after START_NS
  local left=$(( $2 * 1000 - ($(date +%s%N) - $1) / 1000000 ))
  [ $left -gt 0 ] && sleep "$(awk -v m=$left 'BEGIN { printf "%.3f", m / 1000 }')" || true
}
sample() { echo "$(rss_kb $1)/$(rollup $1 Pss)/$(private_kb $1)"; }
part() { local v; for v in "$@"; do echo "$v" | cut -d/ -f$N; done; }
median3() { local N out=""; for N in 1 2 3; do out+="$(median $(part $1))/"; done; echo "${out%/}"; }

where() { python3 "$HERE/private_where.py" "$1"; }  # private KiB by mapping
WHERE_FIELDS=(headers text rodata relro data heap stack anon libs)

ABOUT_AT="511 384"  # the middle of the about window, centred on the 1024x768 screen
about() {  # about PID WIN: the menu, Down Down Return: the about window
  local x y
  read -r x y <<<"$(xdotool getwindowgeometry "$2" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }')"
  xdotool mousemove $((x + 80)) $((y + 150)) sleep 0.1 click 3 sleep 0.4 key Down Down Return
}
about_close() { read -r x y <<<"$ABOUT_AT"; xdotool mousemove "$x" "$y" sleep 0.15 click 1; }

declare -A MAP AT3 AT60 WHERE MENU ABOUT LAUGH
for run in $(seq 1 "$RUNS"); do
  xserver_start || exit 1
  declare -A PID STARTED WIN
  for p in "${PROGRAMS[@]}"; do
    read -r pid ms win <<<"$("$TMP/map_wait" $(command_of $p))"
    PIDS+=($pid); PID[$p]=$pid; STARTED[$p]=$(date +%s%N); WIN[$p]=$win
    MAP[$p]+="$ms "
    sleep 0.5  # the next one starts on a quiet server
  done
  for p in "${PROGRAMS[@]}"; do sleep_until ${STARTED[$p]} 3; AT3[$p]+="$(sample ${PID[$p]}) "; done
  for p in "${PROGRAMS[@]}"; do
    sleep_until ${STARTED[$p]} "$IDLE_SECONDS"
    AT60[$p]+="$(sample ${PID[$p]}) "; WHERE[$p]+="$(where ${PID[$p]}) "
  done
  for c in "${CLOCKS[@]}"; do
    "$TMP/menu_probe" ${WIN[$c]} 80 150 >/dev/null; sleep 5; MENU[$c]+="$(sample ${PID[$c]}) "
    about ${PID[$c]} ${WIN[$c]}; sleep 5; ABOUT[$c]+="$(sample ${PID[$c]}) "; about_close
    rm -f "$TMP/$c/laugh.raw"
    "$TMP/laugh_probe" ${WIN[$c]} 82 140 "$TMP/$c/laugh.raw" >/dev/null
    sleep 9.05; LAUGH[$c]+="$(sample ${PID[$c]}) "  # the laugh's 4.05 s, then 5 s
  done
  stop_all
  unset PID STARTED WIN
done

# The settings file's size: start-up and one drag, the clock alone on the server.
declare -A START DRAG
pad_file() {  # pad_file FILE SIZE: comment lines up to SIZE, then the clock's keys
  yes '; a comment line that the clock reads past and keeps as it is, 64 bytes' | head -c "$2" |
    sed '$d' >"$1"
  printf '[Position]\nX=300\nY=200\n' >>"$1"
}
xserver_start || exit 1
for c in "${CLOCKS[@]}"; do
  for s in $SIZES; do
    bytes=$(numfmt --from=iec "$s")
    for run in $(seq 1 "$RUNS"); do
      pad_file "$TMP/$c/Zamtrel.ini" "$bytes"
      sync "$TMP/$c/Zamtrel.ini"
      read -r pid ms win <<<"$("$TMP/map_wait" $(command_of $c))"
      PIDS+=($pid)
      START[$c$s]+="$ms "
      sleep 1
      DRAG[$c$s]+="$("$TMP/drag_probe" $win 85 105 $((run * 7)) 11 "$TMP/$c/Zamtrel.ini") "
      stop_all
    done
    rm -f "$TMP/$c/Zamtrel.ini"
  done
done
xserver_stop

f() { echo "$1" | cut -d/ -f"$2"; }
echo "side by side on one Xvfb, no WM; medians of $RUNS runs; load before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc --all) cores, $(nproc) for these runs)"
printf '%-8s %7s | %-18s | %-18s | %s\n' program "map ms" "3 s RSS/Pss/priv" "60 s RSS/Pss/priv" "ratios at 60 s to oclock (RSS Pss priv), to the floor (priv); map to oclock"
declare -A M60
for p in "${PROGRAMS[@]}"; do M60[$p]=$(median3 "${AT60[$p]}"); done
for p in "${PROGRAMS[@]}"; do
  printf '%-8s %7s | %-18s | %-18s | %s %s %s, %s; %s\n' $p "$(median ${MAP[$p]})" "$(median3 "${AT3[$p]}")" "${M60[$p]}" \
    "$(ratio $(f ${M60[$p]} 1) $(f ${M60[oclock]} 1))" "$(ratio $(f ${M60[$p]} 2) $(f ${M60[oclock]} 2))" \
    "$(ratio $(f ${M60[$p]} 3) $(f ${M60[oclock]} 3))" "$(ratio $(f ${M60[$p]} 3) $(f ${M60[floor]} 3))" \
    "$(ratio $(median ${MAP[$p]}) $(median ${MAP[oclock]}))"
done
echo
echo "private KiB at 60 s by mapping (medians; the executable's own segments, then the process's):"
printf '%-8s' program; for w in "${WHERE_FIELDS[@]}"; do printf ' %7s' "$w"; done; echo
for p in "${PROGRAMS[@]}"; do
  printf '%-8s' $p
  for i in "${!WHERE_FIELDS[@]}"; do printf ' %7s' "$(median $(for v in ${WHERE[$p]}; do f "$v" $((i + 1)); done))"; done
  echo
done
echo
echo "after the rare paths, 5 s after each, RSS/Pss/priv KiB (private against the idle figure at 60 s):"
for c in "${CLOCKS[@]}"; do
  idle=$(f ${M60[$c]} 3)
  for what in menu about laugh; do
    case $what in menu) v=$(median3 "${MENU[$c]}") ;; about) v=$(median3 "${ABOUT[$c]}") ;; laugh) v=$(median3 "${LAUGH[$c]}") ;; esac
    printf '%-8s after the %-6s %-18s private %s x idle\n' $c $what "$v" "$(ratio $(f $v 3) $idle)"
  done
done
echo
echo "against the settings file's size: start-up (exec to map) ms / a drag (release to the file's last replacement) ms"
printf '%-8s' clock; for s in $SIZES; do printf ' %16s' "$s"; done; echo
for c in "${CLOCKS[@]}"; do
  printf '%-8s' $c; for s in $SIZES; do printf ' %16s' "$(median ${START[$c$s]}) / $(median ${DRAG[$c$s]})"; done; echo
done
echo
echo "executables, bytes (stripped: what a package installs)"
for c in "${CLOCKS[@]}"; do
  strip -o "$TMP/$c.stripped" "$TMP/$c/velmora"
  printf '%-8s %9d stripped; ' $c $(stat -c %s "$TMP/$c.stripped")
  size -A "$TMP/$c.stripped" | awk 'NR > 2 && $2 > 0 && $1 != "Total" && $1 != ".comment" {print $2, $1}' | sort -rn | head -8 |
    awk '{printf "%s %d, ", $2, $1} END {print "..."}'
done
for p in floor oclock xclock wmclock; do
  exe=$([ $p = floor ] && echo "$TMP/floor" || command -v $p)
  printf '%-8s %9d (text %s)\n' $p $(stat -c %s "$exe") "$(size "$exe" | awk 'NR == 2 {print $1}')"
done
if [ -f "$WIN_BUILD/Velmora.exe" ] && [ -f "$WIN_BUILD/Velmora.map" ]; then
  echo "the Windows program ($WIN_BUILD):"
  python3 "$HERE/win32_size.py" "$WIN_BUILD/Velmora.map" "$WIN_BUILD/Velmora.exe"
fi
