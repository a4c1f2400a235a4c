# Shared by the end-to-end tests: a private X server (and optionally openbox),
# a copy of the binary in its own folder, and clean-up of what we started.
# Source it, then call e2e_start [--wm] [--depth N] [--size WxH].
set -u

. "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh"

E2E_BIN=${1:?usage: $0 path/to/velmora}
E2E_TMP=$(mktemp -d /tmp/velmora-e2e.XXXXXX)
E2E_PIDS=()
E2E_FAILS=0
# The small helper programs tests/CMakeLists.txt builds (tests/helpers of the build).
E2E_HELPERS=${VELMORA_TEST_HELPERS:-$(dirname "$E2E_BIN")/tests/helpers}

e2e_cleanup() {
  e2e_reset
  xserver_cleanup
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; E2E_FAILS=$((E2E_FAILS + 1)); }
pass() { echo "ok: $*"; }
check() {  # check "what" command...
  local what=$1; shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
e2e_finish() {
  if [ "$E2E_FAILS" -eq 0 ]; then echo "all checks passed"; exit 0; fi
  echo "$E2E_FAILS check(s) failed" >&2; exit 1
}

# e2e_wait_for [--within SECONDS] CMD...: runs CMD every 20 ms until it
# succeeds (default deadline 5 s); at the deadline says which condition never
# held and fails. For what a test waits to happen (a window mapped, a file
# written, a readout changed); a fixed sleep stays only where the passing of
# time is itself the point. Conditions with substitutions: e2e_wait_for eval
# '...', naming variables, not the positional parameters ($1 is eval's).
e2e_wait_for() {
  # names of its own the condition's variables (the caller's) cannot be
  local _wf_within=5 _wf_end
  [ "$1" = --within ] && { _wf_within=$2; shift 2; }
  _wf_end=$(($(date +%s%N) + $(awk -v s="$_wf_within" 'BEGIN { printf "%.0f", s * 1e9 }')))
  while :; do
    "$@" && return 0
    [ "$(date +%s%N)" -lt "$_wf_end" ] || break
    sleep 0.02
  done
  echo "e2e_wait_for: not within $_wf_within s: $*" >&2
  return 1
}

# e2e_start [--wm] [--depth 24|16|8] [--size 1024x768]: Xvfb on a free display
# (tests/support/xserver.sh); a server started before is stopped.
e2e_start() {
  xserver_start --log "$E2E_TMP" "$@" || exit 1
  xsetroot -solid '#336699'
}

# e2e_reset: ends every process the test started, then its X server (a next
# e2e_start begins afresh).
e2e_reset() {
  local p
  for p in "${E2E_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${E2E_PIDS[@]}"; do wait "$p" 2>/dev/null; done
  E2E_PIDS=()
  xserver_stop
}

# e2e_helper NAME: the path of a built helper; fails (in a $(...)) saying so when it is missing.
#   READBACK=$(e2e_helper shape_readback) || exit 1
e2e_helper() {
  [ -e "$E2E_HELPERS/$1" ] || { echo "test helper $1 not built (looked in $E2E_HELPERS)" >&2; return 1; }
  echo "$E2E_HELPERS/$1"
}

# e2e_app_dir NAME: a folder holding a copy of the binary; its settings file lands there.
e2e_app_dir() {
  local d="$E2E_TMP/$1"
  mkdir -p "$d"
  cp "$E2E_BIN" "$d/velmora"
  echo "$d"
}

# e2e_found_clock XDOTOOL-SEARCH-ARGS...: sets WIN to the first visible window found.
e2e_found_clock() { WIN=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1); [ -n "$WIN" ]; }

# e2e_gone PID: the process has ended.
e2e_gone() { ! kill -0 "$1" 2>/dev/null; }

# e2e_launch DIR [env...]: starts DIR/velmora; sets APP_PID, waits for its window, sets WIN.
e2e_launch() {
  local d=$1; shift
  env "$@" "$d/velmora" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  APP_PID=$!
  E2E_PIDS+=($APP_PID)
  WIN=
  e2e_wait_for e2e_found_clock --classname '^velmora$' ||
    { echo "the clock's window did not appear" >&2; cat "$E2E_TMP/app.err" >&2; return 1; }
}

# e2e_stop: ends the clock we launched (by PID).
e2e_stop() {
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
}

# Root position of a window's top-left corner.
e2e_pos() {  # e2e_pos WIN -> "X Y"
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# e2e_ini_pos DIR: "X Y" of the [Position] section of DIR's settings file.
e2e_ini_pos() {
  awk -F= '/^\[/ { s = tolower($0) } s == "[position]" && tolower($1) == "x" { x = $2 }
           s == "[position]" && tolower($1) == "y" { y = $2 } END { print x, y }' "$1/Zamtrel.ini" 2>/dev/null
}

# e2e_drag AT DX DY: a left-button drag of the clock $WIN from its point AT ("x y") by DX,DY in four steps.
e2e_drag() {
  local ax ay x y i
  read -r ax ay <<<"$1"
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + ax)) $((y + ay)) sleep 0.1 mousedown 1 sleep 0.1
  for i in 1 2 3 4; do xdotool mousemove $((x + ax + $2 * i / 4)) $((y + ay + $3 * i / 4)) sleep 0.1; done
  xdotool mouseup 1
  sleep 0.5
}

# The texts the clock's window drew in its last paint (the readout).
e2e_readout() { xprop -id "$1" _VELMORA_TEXT 2>/dev/null | sed -n 's/^_VELMORA_TEXT(UTF8_STRING) = "\(.*\)"$/\1/p'; }

# e2e_shows_time: the clock window $WIN has painted the time: its readout is
# no longer the form's " 00:00:00 " (the first tick has come), and it publishes
# the text after the copy to the window, so a screenshot now shows it.
e2e_shows_time() { local r; r=$(e2e_readout "$WIN"); [ -n "$r" ] && [ "$r" != " 00:00:00 " ]; }

# e2e_ticks: the readout of the clock window $WIN changes within 2 s (it
# ticks once a second).
e2e_ticks() {
  local r0
  r0=$(e2e_readout "$WIN")
  e2e_wait_for --within 2 eval '[ "$(e2e_readout "$WIN")" != "$r0" ]'
}

# Colour of one root pixel as "r,g,b".
e2e_pixel() {  # e2e_pixel X Y
  import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null | tail -1 | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1,\2,\3/'
}

# e2e_stop_cont_cycles PID SECONDS: stops the process for 0.15 s and lets it
# run 0.05 s, over and over for SECONDS, as a busy machine or a paused VM
# does; prints how many cycles it made. It is left running.
e2e_stop_cont_cycles() {
  local end=$(($(date +%s%N) + $2 * 1000000000)) n=0
  while [ "$(date +%s%N)" -lt "$end" ]; do
    kill -STOP "$1"
    sleep 0.15
    kill -CONT "$1"
    sleep 0.05
    n=$((n + 1))
  done
  echo "$n"
}
