#!/bin/bash
# crash_write.sh VELMORA.EXE PROFILE_WRITER.EXE [SCENARIO...]
# Writers of the settings file killed (kill -9) during their writes under
# Wine, VELMORA_KILLS times per scenario (default 20):
#   app        Velmora.exe while it is dragged about (each drag's end writes)
#   appserver  the Wine server while Velmora.exe is dragged about
#   writer     profile_writer.exe writing in a loop (the same file layer,
#              never idle, so the kills land at every step of a write)
#   server     the Wine server while profile_writer.exe writes in a loop
# After each kill Zamtrel.ini is there and whole: a 4 MB file with a
# comment and a foreign section, byte for byte, only the values written
# differ. The next write leaves no copy of the dead writer's and no file of
# the system's (rf*.tmp). (Nothing reads the file here, so each write puts
# its copy in place in one step.) A drag's X and Y are one write: after a
# kill of the clock they have moved by the same amount since its launch (a
# drag moves by as much across as down), never one without the other.
# Prints, per scenario, how many kills left no file,
# a damaged one, X and Y apart, a partial or a complete copy. The build runs each scenario
# as a test of its own, side by side: each on its own X server, prefix and
# Wine server (w32_start), so a kill here reaches no other test's processes.
. "$(dirname "$0")/lib.sh"
WRITER=${2:?usage: $0 Velmora.exe profile_writer.exe [scenario...]}
shift 2
SCENARIOS=("$@")
[ ${#SCENARIOS[@]} -gt 0 ] || SCENARIOS=(app appserver writer server)
KILLS=${VELMORA_KILLS:-20}

w32_start
# The registry of this prefix its own (not linked to the run's: Wine writes
# a linked file in place, and a killed server may leave it half written);
# put back after each kill of the server, from a copy taken once (the run's
# files are linked into the other tests' prefixes, whose servers write them
# in place while they run).
mkdir "$E2E_TMP/registry"
cp "$W32_RUN_PREFIX"/*.reg "$E2E_TMP/registry/"
registry() { local f; for f in "$E2E_TMP"/registry/*.reg; do cp --remove-destination "$f" "$WINEPREFIX/"; done; }
registry
DIR=$(w32_app_dir crash)
INI=$DIR/Zamtrel.ini
WIN_INI="Z:${INI//\//\\}"
# The file as written, and its form with every value written as "#".
awk 'BEGIN {
  printf "; kept: a comment of the user\r\n[Position]\r\nX=10\r\nY=10\r\n[Writer]\r\nN=0\r\n[Foreign]\r\n"
  for (i = 0; i < 80000; i++) printf "K%d=%s\r\n", i, "a value of a section the clock does not know"
}' >"$E2E_TMP/first.ini"
shape() { sed -E 's/^(X|Y|N)=-?[0-9]+\r$/\1=#\r/' "$1"; }
shape "$E2E_TMP/first.ini" >"$E2E_TMP/shape.ini"
cp "$E2E_TMP/first.ini" "$INI"

# The Wine server of this test's prefix, run here so its PID is known.
SERVER=
server_start() {
  wineserver -f &
  SERVER=$!
  local socket i
  socket=$(printf '/tmp/.wine-%d/server-%x-%x/socket' "$(id -u)" "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for i in $(seq 1 200); do [ -S "$socket" ] && break; sleep 0.01; done
}
# Killed, the server leaves the prefix's service processes waiting on each
# other for ever: they go too, each by its PID (the Wine processes whose
# prefix is this test's own).
server_kill() {
  kill -9 "$SERVER" 2>/dev/null
  wait "$SERVER" 2>/dev/null
  SERVER=
  local p
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/exe" 2>/dev/null) == /usr/lib/wine/* ]] &&
      tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && kill -9 "${p#/proc/}" 2>/dev/null
  done
  registry
}

# Drags the clock back and forth until killed: 20 px down-right, then back.
DRAGS=
drags_start() {
  local x y
  read -r x y <<<"$(e2e_pos "$WIN")"
  (
    while :; do
      xdotool mousemove $((x + 86)) $((y + 110)) sleep 0.02 mousedown 1 sleep 0.02 mousemove $((x + 96)) $((y + 120)) \
              sleep 0.02 mousemove $((x + 106)) $((y + 130)) sleep 0.02 mouseup 1 sleep 0.02
      xdotool mousemove $((x + 106)) $((y + 130)) sleep 0.02 mousedown 1 sleep 0.02 mousemove $((x + 96)) $((y + 120)) \
              sleep 0.02 mousemove $((x + 86)) $((y + 110)) sleep 0.02 mouseup 1 sleep 0.02
    done
  ) &
  DRAGS=$!
}
drags_stop() { kill -9 "$DRAGS" 2>/dev/null; wait "$DRAGS" 2>/dev/null; xdotool mouseup 1 2>/dev/null; }

# A random pause of 0.05 to 1 s.
pause() { sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", 0.05 + r / 32768 * 0.95 }')"; }

declare -A COUNT
# position: the file's X and Y.
position() { tr -d '\r' <"$INI" | awk -F= '$1 == "X" && x == "" { x = $2 } $1 == "Y" && y == "" { y = $2 } END { print x, y }'; }
# tally SCENARIO BEFORE_X BEFORE_Y: Zamtrel.ini after a kill, and the copies beside it.
tally() {
  local s=$1 copy x y
  if [ ! -e "$INI" ]; then COUNT[$s.lost]=$((COUNT[$s.lost] + 1))
  elif ! shape "$INI" | cmp -s - "$E2E_TMP/shape.ini"; then COUNT[$s.damaged]=$((COUNT[$s.damaged] + 1))
  elif [ -n "${2:-}" ]; then
    read -r x y <<<"$(position)"
    [ $((x - $2)) = $((y - $3)) ] || COUNT[$s.apart]=$((COUNT[$s.apart] + 1))
  fi
  for copy in "$DIR"/.Zamtrel.ini.*; do
    case $copy in
      *.new) COUNT[$s.partial]=$((COUNT[$s.partial] + 1)) ;;
      *.ready) COUNT[$s.complete]=$((COUNT[$s.complete] + 1)) ;;
      *.old) COUNT[$s.aside]=$((COUNT[$s.aside] + 1)) ;;
    esac
  done
}
# next_write SCENARIO: a write by another writer (two values, so at least one
# changes the file); then nothing but the file and the program.
next_write() {
  local s=$1 left
  wine "$WRITER" write "$WIN_INI" N 2 >/dev/null 2>&1 || COUNT[$s.refused]=$((COUNT[$s.refused] + 1))
  left=$(ls -A "$DIR" | grep -vx -e Zamtrel.ini -e Velmora.exe | wc -l)
  COUNT[$s.left]=$((COUNT[$s.left] + left))
  [ -e "$INI" ] && shape "$INI" | cmp -s - "$E2E_TMP/shape.ini" || COUNT[$s.damaged]=$((COUNT[$s.damaged] + 1))
}

for s in "${SCENARIOS[@]}"; do
  for k in lost damaged apart partial complete aside left refused; do COUNT[$s.$k]=0; done
  for n in $(seq 1 "$KILLS"); do
    [ -n "$SERVER" ] || server_start
    next_write "$s"
    before=
    case $s in
      app|appserver)
        before=$(position)
        w32_launch "$DIR" || { fail "$s: the clock did not appear"; server_kill; break; }
        drags_start
        pause
        # Without its server a thread of the program may wait on a pipe for ever.
        [ "$s" = app ] || server_kill
        kill -9 "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null
        drags_stop
        ;;
      writer|server)
        wine "$WRITER" write "$WIN_INI" N 0 >/dev/null 2>&1 &
        w=$!
        pause
        [ "$s" = writer ] || server_kill
        kill -9 "$w" 2>/dev/null
        wait "$w" 2>/dev/null
        ;;
    esac
    tally "$s" $before
  done
  [ -n "$SERVER" ] || server_start
  next_write "$s"
  wineserver -k 2>/dev/null; wait "$SERVER" 2>/dev/null; SERVER=
  echo "$s: $KILLS kills: ${COUNT[$s.lost]} lost, ${COUNT[$s.damaged]} damaged, ${COUNT[$s.apart]} with X and Y apart; left by a kill:" \
       "${COUNT[$s.partial]} partial and ${COUNT[$s.complete]} complete copies, ${COUNT[$s.aside]} old files aside;" \
       "after the next write: ${COUNT[$s.left]} files left over, ${COUNT[$s.refused]} writes refused"
  check "$s: no kill lost the file" [ "${COUNT[$s.lost]}" = 0 ]
  check "$s: no kill damaged it" [ "${COUNT[$s.damaged]}" = 0 ]
  check "$s: no kill left X moved without Y" [ "${COUNT[$s.apart]}" = 0 ]
  check "$s: the next write left nothing but the file" [ "${COUNT[$s.left]}" = 0 ]
  check "$s: the next write was made" [ "${COUNT[$s.refused]}" = 0 ]
done
e2e_finish
