#!/bin/bash
# on_display.sh PROGRAM.EXE [ARGS...]: runs the program under Wine with DISPLAY on a private Xvfb (the
# Windows backend's own windows need a real X server under Wine), in a linked
# copy of the run's Wine prefix with a server of its own. The user's locale
# settings live in the prefix's registry, and Wine rewrites them for every
# program whose locale differs from the one before: programs of two locales
# at once in one prefix would read each other's.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/../support/wine_env.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh"
wine_env "${VELMORA_WINE:?set VELMORA_WINE to the folder that holds the Wine prefix of the run}"
tmp=$(mktemp -d)
trap 'wineserver -k 2>/dev/null; xserver_cleanup; rm -rf "$tmp"' EXIT
cp -al "$WINEPREFIX" "$tmp/prefix"
export WINEPREFIX=$tmp/prefix
xserver_start || exit 1
wine "$@"
