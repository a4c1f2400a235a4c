#!/bin/bash
# on_display.sh COMMAND...: runs COMMAND with DISPLAY on a private Xvfb (the
# Windows backend's own windows need a real X server under Wine).
set -u
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 500); do [ -s "$tmp/display" ] && break; sleep 0.01; done
[ -s "$tmp/display" ] || { echo "Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; kill $xvfb; exit 1; }
DISPLAY=:$(cat "$tmp/display") "$@"
rc=$?
kill $xvfb 2>/dev/null
wait $xvfb 2>/dev/null
rm -rf "$tmp"
exit $rc
