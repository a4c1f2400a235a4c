# A private X server for a script: source this file, then
#   xserver_start [--wm] [--depth N] [--size WxH] [--log DIR]
# Xvfb picks a free display number itself and writes it to us once it takes
# connections (-displayfd): no guessed number can clash with a parallel test.
# Sets DISPLAY, XSERVER_PID (and XSERVER_WM_PID with --wm: openbox, waited for
# until it manages windows). xserver_stop ends what xserver_start started, by
# PID; sourcing this file makes it run at exit. A script with an EXIT trap of
# its own calls xserver_stop in it.
# Returns 1 (saying why, with the server's log) when a server does not start.

XSERVER_PID= XSERVER_WM_PID=
XSERVER_DIR=$(mktemp -d /tmp/velmora-x.XXXXXX)

xserver_stop() {
  [ -n "$XSERVER_WM_PID" ] && kill "$XSERVER_WM_PID" 2>/dev/null && wait "$XSERVER_WM_PID" 2>/dev/null
  [ -n "$XSERVER_PID" ] && kill "$XSERVER_PID" 2>/dev/null && wait "$XSERVER_PID" 2>/dev/null
  XSERVER_PID= XSERVER_WM_PID=
}
xserver_cleanup() { xserver_stop; rm -rf "$XSERVER_DIR"; }
trap xserver_cleanup EXIT

xserver_start() {
  local wm=0 depth=24 size=1024x768 log=$XSERVER_DIR i
  while [ $# -gt 0 ]; do
    case "$1" in
      --wm) wm=1; shift ;;
      --depth) depth=$2; shift 2 ;;
      --size) size=$2; shift 2 ;;
      --log) log=$2; shift 2 ;;
      *) echo "xserver_start: bad option $1" >&2; return 2 ;;
    esac
  done
  xserver_stop
  # The background job opens (and empties) the file itself, later: a number
  # left by the previous server must not be read meanwhile.
  rm -f "$XSERVER_DIR/display"
  Xvfb -displayfd 3 -screen 0 "${size}x${depth}" -nolisten tcp -noreset 3>"$XSERVER_DIR/display" >"$log/xvfb.log" 2>&1 &
  XSERVER_PID=$!
  # a generous deadline: a loaded machine starts a server slowly; a server
  # that died says so at once
  for i in $(seq 1 2000); do
    [ -s "$XSERVER_DIR/display" ] && break
    kill -0 "$XSERVER_PID" 2>/dev/null || break
    sleep 0.01
  done
  if [ ! -s "$XSERVER_DIR/display" ]; then
    echo "Xvfb did not start (${size}x${depth})" >&2
    cat "$log/xvfb.log" >&2
    xserver_stop
    return 1
  fi
  export DISPLAY=:$(cat "$XSERVER_DIR/display")
  [ "$wm" = 1 ] || return 0
  openbox --sm-disable >"$log/openbox.log" 2>&1 &
  XSERVER_WM_PID=$!
  # the end of openbox's start-up: a window mapped before it may never show
  for i in $(seq 1 500); do
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "window id" && break
    sleep 0.02
  done
  if ! xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "window id"; then
    echo "openbox did not start" >&2
    cat "$log/openbox.log" >&2
    xserver_stop
    return 1
  fi
}
