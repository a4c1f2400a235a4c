#!/bin/bash
# bench/x11_idle_wakeups.sh BUILD: builds x11_idle_wakeups.cpp against BUILD's
# platform_x11 and core libraries and runs it under a private Xvfb.
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:?build dir}
TMP=$(mktemp -d)
XPID=
trap '[ -n "$XPID" ] && kill $XPID 2>/dev/null; rm -rf "$TMP"' EXIT
g++ -std=c++20 -O2 -I"$SRC" "$SRC/bench/x11_idle_wakeups.cpp" "$BUILD/libplatform_x11.a" "$BUILD/libplatform_posix.a" "$BUILD/libcore.a" -ldl \
  $(pkg-config --libs x11 xext xft fontconfig xrandr) -o "$TMP/idle"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$TMP/display" >"$TMP/xvfb.log" 2>&1 &
XPID=$!
for _ in $(seq 1 500); do [ -s "$TMP/display" ] && break; sleep 0.01; done
[ -s "$TMP/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$TMP/display") "$TMP/idle"
