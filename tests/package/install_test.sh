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
MAN_EN=$P/share/man/man1/velmora.1 MAN_DE=$P/share/man/de/man1/velmora.1
# page | its sections
while IFS='|' read -r page sections; do
  w=$(man_warnings "$page")
  check "${page#$P/} formats without warnings ($w)" [ -z "$w" ]
  check "${page#$P/} has a whatis line" lexgrog "$page"
  IFS=, read -ra list <<<"$sections"
  for section in "${list[@]}"; do
    check "${page#$P/} has the section $section" grep -qx "\.SH \"\?$section\"\?" "$page"
  done
done <<EOT
$MAN_EN|NAME,SYNOPSIS,DESCRIPTION,MOUSE AND MENU,LANGUAGES,OPTIONS,FILES,ENVIRONMENT,EXIT STATUS
$MAN_DE|BEZEICHNUNG,ÜBERSICHT,BESCHREIBUNG,MAUS UND MENÜ,SPRACHEN,OPTIONEN,DATEIEN,UMGEBUNGSVARIABLEN,EXIT-STATUS
EOT
# Each option of --help is in both manual pages and in the README.
for option in $("$BUILD/velmora" --help | grep -oE '^ +(-h, )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
  for page in "$MAN_EN" "$MAN_DE"; do
    check "${page#$P/} describes $option" grep -q -- "$(sed 's/-/\\\\-/g' <<<"$option")" "$page"
  done
  check "the README describes $option" grep -q -- "$option" "$SRC/README.md"
done
# Each language that ships (po/xx.po) is listed by both manual pages and the
# README, and the desktop entry and the metainfo speak it.
for po in "$SRC"/po/*.po; do
  lang=$(basename "$po" .po)
  for doc in "$MAN_EN" "$MAN_DE" "$SRC/README.md"; do
    check "${doc#$P/} lists the language $lang" grep -qE "\(\`?$lang\`?\)" "$doc"
  done
  [ "$lang" = en ] || check "the desktop entry and the metainfo are in $lang" grep -qw "$lang" <<<"$ENTRY_LANGUAGES"
done
# The menu's items are named as the program shows them: po/en.po's in the
# English manual page and the README's table, po/de.po's in the German page
# and the table; an item is a manual page's .BR heading, a cell of the table
# or a step of its path (Settings ▸ Laugh every hour).
items=("Настройка" "Смеяться каждый час" "О программе" "Закрыть")
msgstr_of() { awk -v id="msgid \"$2\"" '$0 == id { getline; sub(/^msgstr "/, ""); sub(/"$/, ""); print; exit }' "$1"; }
names_item() {  # names_item DOC NAME
  case $1 in
    *.md) grep -qE "(\| |▸ )$2( \|| ▸)" "$1" ;;
    *) grep -qE "^\.BR \"?$2\"? " "$1" ;;
  esac
}
# catalog | documents
while IFS='|' read -r catalog docs; do
  for item in "${items[@]}"; do
    shown=$(msgstr_of "$SRC/po/$catalog" "$item")
    check "po/$catalog translates $item ($shown)" [ -n "$shown" ]
    for doc in $docs; do
      check "${doc#$P/} names $item as shown: $shown" names_item "$doc" "$shown"
    done
  done
done <<EOT
en.po|$MAN_EN $SRC/README.md
de.po|$MAN_DE $SRC/README.md
EOT
for item in "${items[@]}"; do
  for doc in "$MAN_EN" "$MAN_DE" "$SRC/README.md"; do
    check "${doc#$P/} names the original $item" grep -qF -- "$item" "$doc"
  done
done
for stale in "About the program" "(Close)" "| Close |"; do
  check "the README no longer names an item \"$stale\"" bash -c '! grep -qF -- "$1" "$2"' _ "$stale" "$SRC/README.md"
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
the German manual page|$(sed -n 's/^\.TH VELMORA 1 [^ ]* "velmora \([^"]*\)".*/\1/p' "$MAN_DE")
EOT
e2e_finish
