#!/bin/bash
# tests/win32/dist_reproducible.sh EXE VERSION: the downloads built twice
# from the same program and sources, at another second, from a copy of
# another age, in another time zone and umask, are the same bytes.
SRC=$(cd "$(dirname "$0")/../.." && pwd)
exe=$1 version=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
check() {  # check WHAT COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; status=1; fi
}
sde=$(git -C "$SRC" log -1 --format=%ct)
mkdir -p "$tmp/a" "$tmp/b"
cp "$exe" "$tmp/a/Velmora.exe"
cp "$exe" "$tmp/b/Velmora.exe"
touch -d '2001-02-03 04:05:06' "$tmp/b/Velmora.exe"
SOURCE_DATE_EPOCH=$sde "$SRC/packaging/windows/build-dist" "$tmp/a/Velmora.exe" "$version" "$tmp/a/dist" >/dev/null || status=1
sleep 1  # another second of the clock for the second build
(umask 077; TZ=Asia/Tokyo SOURCE_DATE_EPOCH=$sde "$SRC/packaging/windows/build-dist" "$tmp/b/Velmora.exe" "$version" "$tmp/b/dist") >/dev/null || status=1
for f in "Velmora-$version-setup.exe" "Velmora-$version-portable.zip"; do
  a=$(sha256sum <"$tmp/a/dist/$f" | cut -d' ' -f1)
  b=$(sha256sum <"$tmp/b/dist/$f" | cut -d' ' -f1)
  check "$f built twice: the same bytes ($a, $b)" [ -n "$a" -a "$a" = "$b" ]
done
exit $status
