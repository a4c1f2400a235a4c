# Shared by the package checks: what an installed tree must hold and how its
# files are validated. Source it after tests/e2e/lib.sh (check, fail, E2E_TMP).

APP_ID=io.github.velmora.Velmora
ICON_SIZES="16 22 24 32 48 64 128 256"
# The languages the program ships besides its Russian originals and English
# (the entries' untranslated texts), and Russian itself, which the desktop
# entry and the metainfo carry too.
ENTRY_LANGUAGES="cs de es fr it ja ko nl pl pt_BR ru tr uk zh_CN"

# expected_files PREFIX MAN LICENCE: the files of an installed tree under
# PREFIX ("usr/" for the package), sorted; MAN is the manual pages' file name,
# LICENCE the licence's path or "".
expected_files() {
  local p=$1 s
  {
    echo "${p}bin/velmora"
    echo "${p}share/applications/$APP_ID.desktop"
    echo "${p}share/metainfo/$APP_ID.metainfo.xml"
    echo "${p}share/man/man1/$2"
    echo "${p}share/man/de/man1/$2"
    for s in $ICON_SIZES; do echo "${p}share/icons/hicolor/${s}x${s}/apps/$APP_ID.png"; done
    echo "${p}share/icons/hicolor/scalable/apps/$APP_ID.svg"
    [ -n "$3" ] && echo "$3"
  } | sort
}

# files_of ROOT: the files below ROOT, relative, sorted.
files_of() { (cd "$1" && find . -type f -printf '%P\n' | sort); }

# validate_tree ROOT SHARE: the desktop entry, the metainfo and the icons
# below ROOT/SHARE pass the desktop's own validators and agree with each other.
validate_tree() {
  local share=$1/$2 out rc s
  local desktop=$share/applications/$APP_ID.desktop metainfo=$share/metainfo/$APP_ID.metainfo.xml
  out=$(desktop-file-validate "$desktop" 2>&1); rc=$?
  check "desktop-file-validate passes, silently ($out)" [ $rc -eq 0 -a -z "$out" ]
  out=$(appstreamcli validate --pedantic --no-net --no-color "$metainfo" 2>&1); rc=$?
  check "appstreamcli validate --pedantic --no-net passes (${out//$'\n'/ })" [ $rc -eq 0 ]
  check "the metainfo has no error, warning or info" bash -c '! grep -qE "^(E|W|I):" <<<"$1"' _ "$out"
  # entry key, wanted value
  while IFS='|' read -r key want; do
    check "desktop entry: $key=$want" grep -qx "$key=$want" "$desktop"
  done <<EOT
Type|Application
Name|Velmora
Exec|velmora
Icon|$APP_ID
Terminal|false
Categories|Utility;Clock;
EOT
  check "desktop entry: a comment" grep -qE '^Comment=.{10,}' "$desktop"
  check "the metainfo launches the desktop entry" grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$metainfo"
  # No invented address: nothing here is published, so no page, tracker or
  # remote screenshot is named, and no mail address.
  check "the metainfo names no web address ($(grep -oE '(https?|ftp)://[^<"]*' "$metainfo" | tr '\n' ' '))" \
    bash -c '! grep -qE "(https?|ftp)://" "$1"' _ "$metainfo"
  check "the metainfo names no mail address" bash -c '! grep -qE "@[a-z0-9-]+\." "$1"' _ "$metainfo"
  local lang
  for lang in $ENTRY_LANGUAGES; do
    check "desktop entry: GenericName and Comment in $lang" \
      bash -c 'grep -qE "^GenericName\[$2\]=.{3,}" "$1" && grep -qE "^Comment\[$2\]=.{10,}" "$1"' _ "$desktop" "$lang"
    check "metainfo: summary, paragraph and the three list items in $lang" \
      bash -c '[ "$(grep -cE "<(summary|p|li) xml:lang=\"$2\">" "$1")" = 5 ]' _ "$metainfo" "$lang"
  done
  check "desktop entry: the name Velmora is not translated" bash -c '! grep -q "^Name\[" "$1"' _ "$desktop"
  for s in $ICON_SIZES; do
    local icon=$share/icons/hicolor/${s}x${s}/apps/$APP_ID.png
    check "icon ${s}x${s}: a ${s}x${s} PNG with alpha" [ "$(identify -format '%m %wx%h %[channels]' "$icon" 2>/dev/null)" = "PNG ${s}x${s} srgba" ]
  done
  local svg=$share/icons/hicolor/scalable/apps/$APP_ID.svg
  check "scalable icon: well-formed SVG" xmllint --noout "$svg"
  check "scalable icon: renders at 256 pixels with alpha" bash -c \
    'rsvg-convert -w 256 -h 256 "$1" | identify -format "%m %wx%h %[channels]" - | grep -qx "PNG 256x256 srgba"' _ "$svg"
}

# man_warnings PAGE: what man reports while formatting PAGE (empty when clean).
man_warnings() { LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$1" 2>&1 >/dev/null; }
