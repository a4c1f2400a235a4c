#!/bin/bash
# bench/profile_handlers.sh [REV]: the start (X, Y, laugh read) and a drag
# (X and Y written) against the settings file's size, 1 KB to 100 MB, the
# clock's keys at the end after other programs' lines (the whole file is
# read). "before" is REV's core (default: the revision before the handlers
# named their keys together) driven one key a call, as its handlers did;
# "after" is this tree's, one pass to start and one rewrite a drag. Both are
# built here alike (g++ -O2, bench/profile_handlers.cpp over core and the
# POSIX file layer). Medians of ROUNDS (default 7), on CORES (default 12,13:
# the cores kept for timing), in a folder on disk (TMPDIR, default
# /var/tmp), so the flushes are real.
set -u
SRC=$(cd "$(dirname "$0")/.." && pwd)
REV=${1:-c056bed}
ROUNDS=${ROUNDS:-7}
CORES=${CORES:-12,13}

T=$(mktemp -d "${TMPDIR:-/var/tmp}/profile-handlers.XXXXXX")
trap 'rm -rf "$T"' EXIT
# handlers TREE OUT [FLAGS]: the driver over TREE's core and file layer.
handlers() {
  g++ -std=c++20 -O2 -pthread ${3:-} -I"$1" "$1/core/profile.cpp" \
    "$1/platform/posix/posix_profile_file.cpp" "$1/platform/posix/posix_trusted_path.cpp" \
    "$SRC/bench/profile_handlers.cpp" -o "$2"
}
mkdir "$T/rev"
git -C "$SRC" archive "$REV" core platform/posix | tar -x -C "$T/rev" || exit 1
handlers "$T/rev" "$T/before" -DPER_KEY || { echo "could not build $REV's core" >&2; exit 1; }
handlers "$SRC" "$T/after" || exit 1
AFTER=$T/after

# settings SIZE_KB FILE: other programs' lines up to about SIZE_KB, then the clock's keys.
settings() {
  local line='[Other]
some key = some value
'
  python3 -c 'import sys; n = int(sys.argv[1]) * 1024; l = sys.argv[2]
sys.stdout.write(l * max(0, (n - 40) // len(l)) + "[Position]\nX=100\nY=200\n[Options]\nlaugh=1\n")' "$1" "$line" >"$2"
}

run() { taskset -c "$CORES" "$1" "$2" "$3" "$ROUNDS"; }

printf '%-8s | %-22s | %-22s | %-22s | %-22s\n' size "start before (ms)" "start after (ms)" "drag before (ms)" "drag after (ms)"
for kb in 1 1024 10240 102400; do
  settings "$kb" "$T/Zamtrel.ini"
  cat "$T/Zamtrel.ini" >/dev/null  # in the page cache, as a file the clock has read before
  read -r sb sbmin <<<"$(run "$T/before" "$T/Zamtrel.ini" start)"
  read -r sa samin <<<"$(run "$AFTER" "$T/Zamtrel.ini" start)"
  read -r db dbmin <<<"$(run "$T/before" "$T/Zamtrel.ini" drag)"
  read -r da damin <<<"$(run "$AFTER" "$T/Zamtrel.ini" drag)"
  size=$([ "$kb" -ge 1024 ] && echo "$((kb / 1024)) MB" || echo "$kb KB")
  printf '%-8s | %9s (min %8s) | %9s (min %8s) | %9s (min %8s) | %9s (min %8s)\n' \
    "$size" "$sb" "$sbmin" "$sa" "$samin" "$db" "$dbmin" "$da" "$damin"
done
