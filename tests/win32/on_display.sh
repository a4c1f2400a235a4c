#!/bin/bash
# on_display.sh COMMAND...: runs COMMAND with DISPLAY on a private Xvfb (the
# Windows backend's own windows need a real X server under Wine), in a linked
# copy of the run's Wine prefix with a server of its own. The user's locale
# settings live in the prefix's registry, and Wine rewrites them for every
# program whose locale differs from the one before: programs of two locales
# at once in one prefix would read each other's.
set -u
: "${WINEPREFIX:?set WINEPREFIX to the prefix of the run}"
. "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh"
tmp=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; xserver_cleanup; rm -rf "$tmp"' EXIT
cp -al "$WINEPREFIX" "$tmp/prefix"
export WINEPREFIX=$tmp/prefix
xserver_start || exit 1
"$@"
