#!/bin/bash
# cmake --install of the built tree: the program, its desktop entry, the
# metainfo, the icons at every size and the scalable one, and the manual page land where the
# desktop looks for them and pass the validators; the PNG icons are what
# their generator draws; and every place that states the version states the
# project's.
SRC=${1:?usage: $0 SRC BUILD}
BUILD=${2:?usage: $0 SRC BUILD}
. "$SRC/tests/e2e/lib.sh" "$BUILD/velmora"
. "$SRC/tests/package/lib.sh"

P=$E2E_TMP/prefix
if ! cmake --install "$BUILD" --prefix "$P" >"$E2E_TMP/install.log" 2>&1; then
  cat "$E2E_TMP/install.log" >&2
  fail "cmake --install failed"
  e2e_finish
fi
want=$(expected_files "" velmora.1 share/doc/velmora/LICENSE)
got=$(files_of "$P")
check "the installed files are the expected ones" [ "$got" = "$want" ]
[ "$got" = "$want" ] || diff <(echo "$want") <(echo "$got") >&2
check "bin/velmora is executable" [ -x "$P/bin/velmora" ]
check "the licence is the root LICENSE, MIT" bash -c 'cmp -s "$1" "$2" && grep -q "^MIT License" "$1"' _ "$SRC/LICENSE" "$P/share/doc/velmora/LICENSE"
validate_tree "$P" share
w=$(man_warnings "$P/share/man/man1/velmora.1")
check "the manual page formats without warnings ($w)" [ -z "$w" ]
for section in NAME SYNOPSIS DESCRIPTION "MOUSE AND MENU" OPTIONS FILES "EXIT STATUS"; do
  check "the manual page has the section $section" grep -qx "\.SH \"\?$section\"\?" "$P/share/man/man1/velmora.1"
done
# Each option of --help is in the manual page and in the README.
for option in $("$BUILD/velmora" --help | grep -oE '^ +(-h, )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
  check "the manual page describes $option" grep -q -- "$(sed 's/-/\\\\-/g' <<<"$option")" "$P/share/man/man1/velmora.1"
  check "the README describes $option" grep -q -- "$option" "$SRC/README.md"
done

# The committed PNG and SVG icons are their generators' output, byte for byte.
if PY=$(command -v /usr/bin/python3 || command -v python3); then
  "$PY" "$SRC/resources/gen/icon_png.py" "$E2E_TMP/icons"
  for s in $ICON_SIZES; do
    check "icon-$s.png is what icon_png.py draws" cmp -s "$E2E_TMP/icons/icon-$s.png" "$SRC/resources/icons/icon-$s.png"
  done
  "$PY" "$SRC/resources/gen/icon_svg.py" "$E2E_TMP/icons/icon.svg"
  check "icon.svg is what icon_svg.py draws" cmp -s "$E2E_TMP/icons/icon.svg" "$SRC/resources/icons/icon.svg"
else
  fail "python3 missing: the icons cannot be checked"
fi

# The version: CMake's project version, everywhere it is stated.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
check "the project has a version ($version)" [ -n "$version" ]
# place, what it says
while IFS='|' read -r place said; do
  check "$place says $version ($said)" [ "$said" = "$version" ]
done <<EOT
velmora --version|$("$BUILD/velmora" --version | sed -n 's/^velmora //p')
debian/changelog|$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Version)
the metainfo's newest release|$(grep -o '<release version="[^"]*"' "$SRC/data/$APP_ID.metainfo.xml" | head -1 | cut -d'"' -f2)
the manual page|$(sed -n 's/^\.TH VELMORA 1 [^ ]* "velmora \([^"]*\)".*/\1/p' "$P/share/man/man1/velmora.1")
EOT
e2e_finish
