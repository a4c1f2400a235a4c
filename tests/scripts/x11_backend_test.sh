#!/bin/bash
# The X11 backend's tests under private X servers: 24 bits without a window
# manager (and again with the font libraries hidden), 24 bits with openbox,
# 16 bits, and 8 bits (colour-mapped; the font libraries hidden too), all
# but openbox without a window manager.
# $1: source dir, $2: build dir. Fails when a server cannot be started.
set -u
SRC=${1:?source dir}
BUILD=${2:?build dir}
TESTS=$BUILD/tests/x11_tests
[ -x "$TESTS" ] || { echo "x11_backend_test: $TESTS not built" >&2; exit 1; }
TMP=$(mktemp -d)
XPID= WPID=

cleanup() {
  [ -n "$WPID" ] && kill "$WPID" 2>/dev/null && wait "$WPID" 2>/dev/null
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
  WPID= XPID=
}
trap 'cleanup; rm -rf "$TMP"' EXIT

# faked_clock: the timer tests again with the wall clock set while they run
# (libfaketime reading its offset from a file; the monotonic clock stays real).
faked_clock() {
  local lib
  lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
  [ -n "$lib" ] || { echo "x11_backend_test: libfaketime not found" >&2; return 1; }
  echo +0 >"$TMP/faketime"
  echo "== x11_tests: timers with the wall clock set while they run"
  LD_PRELOAD=$lib FAKETIME_TIMESTAMP_FILE="$TMP/faketime" FAKETIME_NO_CACHE=1 DONT_FAKE_MONOTONIC=1 \
    VELMORA_FAKETIME_FILE="$TMP/faketime" timeout -k 5 180 "$TESTS" --gtest_brief=1 --gtest_filter='Timer.*'
}

# core_fonts NAME: the menu, message box and core font tests again with the
# font libraries hidden (their dlopen fails): text in the server's core fonts,
# and one line on stderr says why. The density tests stay out: core fonts come
# in steps (13, 18, 20 pixels), not at s times the base size.
core_fonts() {
  local said
  cc -shared -fPIC -o "$TMP/hide_libs.so" "$SRC/tests/e2e/hide_libs.c" -ldl || return 1
  echo "== x11_tests: $1, text in the X server's core fonts"
  LD_PRELOAD="$TMP/hide_libs.so" HIDE_LIBS=libXft.so.2:libfontconfig.so.1 timeout -k 5 180 "$TESTS" --gtest_brief=1 \
    --gtest_filter='MenuTest.*:MessageBoxTest.*:CoreFont.*:-*.AtTheDensity*' 2>"$TMP/core-fonts.err" ||
    { cat "$TMP/core-fonts.err" >&2; return 1; }
  said=$(grep -c "cannot load the font libraries" "$TMP/core-fonts.err")
  [ "$said" -eq 1 ] || { echo "x11_backend_test: the failed load was said $said times" >&2; cat "$TMP/core-fonts.err" >&2; return 1; }
}

# session NAME DEPTH WM: starts the server (and WM), runs the tests, stops them.
session() {
  local name=$1 depth=$2 wm=$3 rc
  rm -f "$TMP/display"
  Xvfb -displayfd 3 -screen 0 1024x768x"$depth" -nolisten tcp -noreset 3>"$TMP/display" >"$TMP/xvfb-$name.log" 2>&1 &
  XPID=$!
  for _ in $(seq 1 500); do [ -s "$TMP/display" ] && break; sleep 0.01; done
  if [ ! -s "$TMP/display" ]; then
    echo "x11_backend_test: Xvfb did not start ($name)" >&2
    cat "$TMP/xvfb-$name.log" >&2
    cleanup
    return 99
  fi
  export DISPLAY=:$(cat "$TMP/display")
  if [ "$wm" = 1 ]; then
    openbox --sm-disable >"$TMP/openbox-$name.log" 2>&1 &
    WPID=$!
    # the end of openbox's start-up: a window mapped before it may never show
    for _ in $(seq 1 250); do xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "window id" && break; sleep 0.02; done
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "window id" || { echo "x11_backend_test: openbox did not start" >&2; cleanup; return 98; }
  fi
  echo "== x11_tests: $name (depth $depth, wm $wm)"
  # A test that hangs (a grab never given up, an event never coming) must fail, not stall CI.
  timeout -k 5 180 "$TESTS" --gtest_brief=1
  rc=$?
  if [ "$name" = plain ]; then faked_clock || rc=1; fi
  case "$name" in plain|depth8) core_fonts "$name" || rc=1 ;; esac
  cleanup
  return $rc
}

RC=0
session plain 24 0 || RC=1
session openbox 24 1 || RC=1
session depth16 16 0 || RC=1
session depth8 8 0 || RC=1
exit $RC
