#!/bin/bash
# The X11 backend's tests under a private X server, one server per ctest entry
# (x11.backend.NAME, run in parallel):
#   xvfb24   24 bits, no window manager; then the timers again with the wall
#            clock set while they run, and the text tests with the font
#            libraries hidden
#   openbox  24 bits under openbox
#   depth16  16 bits, no window manager
#   depth8   8 bits (colour-mapped), no window manager; then the text tests
#            with the font libraries hidden
# usage: x11_backend_test.sh NAME X11_TESTS HIDE_LIBS_SO
# Fails when the server cannot be started.
set -u
NAME=${1:?session name} TESTS=${2:?path of x11_tests} HIDE=${3:?path of hide_libs.so}
[ -x "$TESTS" ] || { echo "x11_backend_test: $TESTS not built" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh"
TMP=$(mktemp -d)
trap 'xserver_cleanup; rm -rf "$TMP"' EXIT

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

# core_fonts: the menu, message box and core font tests again with the
# font libraries hidden (their dlopen fails): text in the server's core fonts,
# and one line on stderr says why. The density tests stay out: core fonts come
# in steps (13, 18, 20 pixels), not at s times the base size.
core_fonts() {
  local said
  echo "== x11_tests: $NAME, text in the X server's core fonts"
  LD_PRELOAD="$HIDE" HIDE_LIBS=libXft.so.2:libfontconfig.so.1 timeout -k 5 180 "$TESTS" --gtest_brief=1 \
    --gtest_filter='MenuTest.*:MessageBoxTest.*:CoreFont.*:-*.AtTheDensity*' 2>"$TMP/core-fonts.err" ||
    { cat "$TMP/core-fonts.err" >&2; return 1; }
  said=$(grep -c "cannot load the font libraries" "$TMP/core-fonts.err")
  [ "$said" -eq 1 ] || { echo "x11_backend_test: the failed load was said $said times" >&2; cat "$TMP/core-fonts.err" >&2; return 1; }
}

case "$NAME" in
  xvfb24) ARGS=(--depth 24) ;;
  openbox) ARGS=(--depth 24 --wm) ;;
  depth16) ARGS=(--depth 16) ;;
  depth8) ARGS=(--depth 8) ;;
  *) echo "x11_backend_test: no session $NAME" >&2; exit 2 ;;
esac
xserver_start --log "$TMP" "${ARGS[@]}" || exit 1
echo "== x11_tests: $NAME (${ARGS[*]})"
# A test that hangs (a grab never given up, an event never coming) must fail, not stall CI.
timeout -k 5 180 "$TESTS" --gtest_brief=1
RC=$?
if [ "$NAME" = xvfb24 ]; then faked_clock || RC=1; fi
case "$NAME" in xvfb24|depth8) core_fonts || RC=1 ;; esac
exit $RC
