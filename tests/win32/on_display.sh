#!/bin/bash
# on_display.sh COMMAND...: runs COMMAND with DISPLAY on a private Xvfb (the
# Windows backend's own windows need a real X server under Wine), in a linked
# copy of the run's Wine prefix with a server of its own. The user's locale
# settings live in the prefix's registry, and Wine rewrites them for every
# program whose locale differs from the one before: programs of two locales
# at once in one prefix would read each other's.
set -u
: "${WINEPREFIX:?set WINEPREFIX to the prefix of the run}"
tmp=$(mktemp -d)
cp -al "$WINEPREFIX" "$tmp/prefix"
export WINEPREFIX=$tmp/prefix
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 500); do [ -s "$tmp/display" ] && break; sleep 0.01; done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; kill $xvfb; exit 1; }
DISPLAY=:$(cat "$tmp/display") "$@"
rc=$?
wineserver -k 2>/dev/null
kill $xvfb 2>/dev/null
wait $xvfb 2>/dev/null
rm -rf "$tmp"
exit $rc
