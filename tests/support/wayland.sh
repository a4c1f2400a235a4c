# Private headless Wayland compositors for a script: source this file, then
#   sway_start [--outputs 1|2] [--bg '#rrggbb'] [--log DIR]
#   kwin_start [--outputs 1|2] [--log DIR]
# Each gets a fresh XDG_RUNTIME_DIR (0700, owned by the user running it) and
# exports WAYLAND_DISPLAY and XDG_RUNTIME_DIR (sway also SWAYSOCK, KWin also
# DBUS_SESSION_BUS_ADDRESS of its own bus), so the script's clients talk to
# it. The outputs are 1024x768, the second one right of the first (1024,0).
#   sway_xdisplay / kwin_xdisplay   print Xwayland's DISPLAY (waits for it)
#   wl_screenshot OUT.png           the compositor's own picture of the screen
#   sway_stop / kwin_stop           end what the start started, by PID
# Sourcing this file makes the stops run at exit; a script with an EXIT trap
# of its own calls wayland_cleanup in it.
# Returns 1 (saying why, with the compositor's log) when one does not start.

WL_DIR=$(mktemp -d /tmp/velmora-wl.XXXXXX)
WL_SUPPORT=$(dirname "${BASH_SOURCE[0]}")
# sway refuses to run as root: it runs as this unprivileged uid (no account needed)
WL_UID=${VELMORA_WL_UID:-4242}
SWAY_PID= KWIN_PID= KWIN_BUS_PID=
# /usr/bin/python3 itself: a per-user shim on PATH may not see the system's dbus module
WL_PYTHON=/usr/bin/python3

# wl__wait SECONDS CMD...: CMD every 20 ms until it succeeds or the deadline passes.
wl__wait() {
  local end=$(($(date +%s) + $1)); shift
  while :; do
    "$@" && return 0
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 0.02
  done
}

wl__runtime_dir() {  # wl__runtime_dir OWNER-UID -> a fresh 0700 folder
  local r
  r=$(mktemp -d "$WL_DIR/run.XXXXXX") || return 1
  chmod 700 "$r" && chown "$1:$1" "$r" && echo "$r"
}

wl__outputs_ok() {  # all N outputs are up and placed
  [ "$(swaymsg -t get_outputs -r 2>/dev/null | grep -c '"active": true')" -ge "$1" ]
}

sway_start() {
  local outputs=1 bg='#336699' log=$WL_DIR n
  while [ $# -gt 0 ]; do
    case "$1" in
      --outputs) outputs=$2; shift 2 ;;
      --bg) bg=$2; shift 2 ;;
      --log) log=$2; shift 2 ;;
      *) echo "sway_start: bad option $1" >&2; return 2 ;;
    esac
  done
  sway_stop
  local r conf=$WL_DIR/sway.conf xw=$WL_DIR/xwayland-ac end=$(($(date +%s) + ${VELMORA_XWAYLAND_WAIT:-150}))
  {
    for n in $(seq 1 "$outputs"); do
      echo "output HEADLESS-$n resolution 1024x768 position $(((n - 1) * 1024)) 0 bg $bg solid_color"
    done
    echo "xwayland enable"
  } >"$conf"
  # -ac: the X server admits every local client (the tests run as root, the
  # server as $WL_UID, and no cookie reaches root's clients)
  printf '#!/bin/sh\nexec /usr/bin/Xwayland "$@" -ac\n' >"$xw"
  chmod 755 "$WL_DIR" "$xw"
  chmod 644 "$conf"
  while :; do
    r=$(wl__runtime_dir "$WL_UID") || return 1
    wl__sway_launch "$r" "$conf" "$xw" "$outputs" "$log" || return 1
    grep -q "Failed to start Xwayland" "$log/sway.log" || break
    # wlroots looks for a free X display among :0 to :32 only; a machine
    # running many X servers at once may have them all taken for a while
    # (VELMORA_XWAYLAND_WAIT seconds are waited for one, 150 by default)
    if [ "$(date +%s)" -ge "$end" ]; then
      echo "sway_start: no X display free among :0-:32 for Xwayland; sway runs without it" >&2
      break
    fi
    sway_stop
    sleep 1
  done
  export SWAYSOCK=$(ls "$r"/sway-ipc.*.sock | head -1)
  export WAYLAND_DISPLAY=$(cd "$r" && ls wayland-* | grep -v '\.lock$' | head -1)
  # root's clients: root passes the folder's mode anyway; the socket is opened
  # up as well so a client with fewer capabilities connects too
  chmod 777 "$r/$WAYLAND_DISPLAY"
}

# wl__sway_launch RUNTIME-DIR CONF XWAYLAND OUTPUTS LOG: sway started as $WL_UID, waited for.
wl__sway_launch() {
  local r=$1 outputs=$4 log=$5
  env -i PATH=/usr/bin:/bin HOME="$r" XDG_RUNTIME_DIR="$r" WLR_BACKENDS=headless \
    WLR_HEADLESS_OUTPUTS="$outputs" WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman WLR_XWAYLAND="$3" \
    setpriv --reuid="$WL_UID" --regid="$WL_UID" --clear-groups sway -c "$2" >"$log/sway.log" 2>&1 &
  SWAY_PID=$!
  export XDG_RUNTIME_DIR=$r
  unset WAYLAND_DISPLAY SWAYSOCK
  # ready: the IPC socket answers and every output is active
  if ! wl__wait 20 eval 'kill -0 $SWAY_PID 2>/dev/null && SWAYSOCK=$(ls "$r"/sway-ipc.*.sock 2>/dev/null | head -1) &&
                         [ -n "$SWAYSOCK" ] && SWAYSOCK=$SWAYSOCK wl__outputs_ok "$outputs"'; then
    echo "sway did not start" >&2
    cat "$log/sway.log" >&2
    sway_stop
    return 1
  fi
}

# sway_xdisplay: Xwayland's DISPLAY (sway starts it at the first X client).
# sway's children have it once its Xwayland is set up: asked again until then.
sway_xdisplay() {
  local f=$XDG_RUNTIME_DIR/xdisplay d
  wl__ask_display() {
    grep -q '^:[0-9]' "$f" 2>/dev/null && return 0
    swaymsg exec 'echo "$DISPLAY" > $XDG_RUNTIME_DIR/xdisplay.tmp && mv $XDG_RUNTIME_DIR/xdisplay.tmp $XDG_RUNTIME_DIR/xdisplay' >/dev/null
    sleep 0.1
    grep -q '^:[0-9]' "$f" 2>/dev/null
  }
  wl__wait 10 wl__ask_display || { echo "sway gave no Xwayland display" >&2; return 1; }
  d=$(cat "$f")
  wl__wait 20 env DISPLAY="$d" xdpyinfo >/dev/null 2>&1 || { echo "Xwayland $d does not answer" >&2; return 1; }
  echo "$d"
}

sway_stop() {
  [ -n "$SWAY_PID" ] && kill "$SWAY_PID" 2>/dev/null && wait "$SWAY_PID" 2>/dev/null
  SWAY_PID=
}

kwin_start() {
  local outputs=1 log=$WL_DIR r
  while [ $# -gt 0 ]; do
    case "$1" in
      --outputs) outputs=$2; shift 2 ;;
      --log) log=$2; shift 2 ;;
      *) echo "kwin_start: bad option $1" >&2; return 2 ;;
    esac
  done
  kwin_stop
  r=$(wl__runtime_dir "$(id -u)") || return 1
  # the packaged binary carries a file capability (cap_sys_resource) that this
  # kind of sandbox refuses at exec: a plain copy runs
  cp /usr/bin/kwin_wayland "$WL_DIR/kwin_wayland"
  # its own session bus: the screenshot service is reached on it
  rm -f "$WL_DIR/bus"
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$WL_DIR/bus" >"$log/dbus.log" 2>&1 &
  KWIN_BUS_PID=$!
  wl__wait 10 test -s "$WL_DIR/bus" || { echo "no session bus for kwin" >&2; kwin_stop; return 1; }
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$WL_DIR/bus")
  export XDG_RUNTIME_DIR=$r
  unset WAYLAND_DISPLAY SWAYSOCK
  # the restricted interfaces (fake input, the screenshot service) open to the tests' clients
  env -i PATH=/usr/bin:/bin HOME="$r" XDG_RUNTIME_DIR="$r" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 \
    "$WL_DIR/kwin_wayland" --virtual --xwayland --width 1024 --height 768 --output-count "$outputs" \
    --no-lockscreen --socket wayland-velmora >"$log/kwin.log" 2>&1 &
  KWIN_PID=$!
  # ready: the screenshot service is on the bus and Xwayland answers
  if ! wl__wait 30 eval 'kill -0 $KWIN_PID 2>/dev/null && [ -S "$r/wayland-velmora" ] && kwin_xdisplay >/dev/null 2>&1 &&
                         dbus-send --session --print-reply --dest=org.kde.KWin /org/kde/KWin/ScreenShot2 \
                           org.freedesktop.DBus.Introspectable.Introspect >/dev/null 2>&1'; then
    echo "kwin_wayland did not start" >&2
    cat "$log/kwin.log" >&2
    kwin_stop
    return 1
  fi
  export WAYLAND_DISPLAY=wayland-velmora
}

# kwin_xdisplay: the DISPLAY of the Xwayland KWin started (its child).
kwin_xdisplay() {
  local p d
  for p in $(pgrep -P "$KWIN_PID" -x Xwayland); do
    d=$(tr '\0' '\n' <"/proc/$p/cmdline" | sed -n 2p)
    case "$d" in :[0-9]*) ;; *) continue ;; esac
    env DISPLAY="$d" xdpyinfo >/dev/null 2>&1 || return 1
    echo "$d"
    return 0
  done
  return 1
}

kwin_stop() {
  [ -n "$KWIN_PID" ] && kill "$KWIN_PID" 2>/dev/null && wait "$KWIN_PID" 2>/dev/null
  [ -n "$KWIN_BUS_PID" ] && kill "$KWIN_BUS_PID" 2>/dev/null && wait "$KWIN_BUS_PID" 2>/dev/null
  KWIN_PID= KWIN_BUS_PID=
}

# wl_screenshot OUT.png [X Y W H]: what the running compositor shows (default
# the whole first output), through its own capture: grim on sway, KWin's
# ScreenShot2 service on KWin.
wl_screenshot() {
  local out=$1 x=${2:-0} y=${3:-0} w=${4:-1024} h=${5:-768}
  if [ -n "$SWAY_PID" ]; then
    grim -g "$x,$y ${w}x$h" "$out"
  elif [ -n "$KWIN_PID" ]; then
    "$WL_PYTHON" "$WL_SUPPORT/kwin_screenshot.py" "$out" "$x" "$y" "$w" "$h"
  else
    echo "wl_screenshot: no compositor running" >&2
    return 1
  fi
}

wayland_cleanup() { sway_stop; kwin_stop; rm -rf "$WL_DIR"; }
# after an EXIT trap set before (tests/e2e/lib.sh's), not instead of it
WL_PREV_TRAP=$(trap -p EXIT | sed "s/^trap -- '\(.*\)' EXIT\$/\1/")
trap "wayland_cleanup; $WL_PREV_TRAP" EXIT
