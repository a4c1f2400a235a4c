#!/bin/bash
# The translations: each po/*.po passes msgfmt -c, as translators' tools
# check it, with every message translated and none fuzzy; and the build's
# compiler of catalogs refuses files that would show wrong texts.
# $1 = source dir, $2 = build dir. Needs msgfmt (gettext, installed by the Makefile).
set -u
SRC=$1
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
FAILS=0
fail() { echo "FAIL: $*" >&2; FAILS=$((FAILS + 1)); }
command -v msgfmt >/dev/null || { echo "po_test: msgfmt not found" >&2; exit 1; }

langs=0
for po in "$SRC"/po/*.po; do
  name=$(basename "$po")
  langs=$((langs + 1))
  if stats=$(msgfmt -c --statistics -o "$TMP/out.mo" "$po" 2>&1); then echo "ok: $name: $stats"
  else fail "$name: msgfmt -c: $stats"; continue; fi
  case "$stats" in *fuzzy*|*untranslated*) fail "$name: not fully translated: $stats" ;; esac
done
# The languages shipped, and each with every text of the English catalog.
shipped=$(cd "$SRC/po" && ls *.po | sed 's/\.po$//' | sort | tr '\n' ' ')
[ "$shipped" = "cs de en es fr it ja ko nl pl pt_BR tr uk zh_CN " ] || fail "the shipped catalogs are: $shipped"
for po in "$SRC"/po/*.po; do
  name=$(basename "$po")
  if out=$(msgcmp "$po" "$SRC/po/en.po" 2>&1); then echo "ok: $name has every text of en.po"
  else fail "$name lacks texts of en.po: $out"; fi
  if out=$(msgcmp "$SRC/po/en.po" "$po" 2>&1); then :; else fail "$name has texts en.po lacks: $out"; fi
done
# Every text with a %s is checked by msgfmt -c as C format: it must say so.
for po in "$SRC"/po/*.po; do
  n=$(awk '
    /^#,/ { fmt = ($0 ~ /c-format/) } /^msgid / { if ($0 ~ /%s/ && !fmt) bad++; fmt = 0 } END { print bad + 0 }' "$po")
  [ "$n" = 0 ] && echo "ok: $(basename "$po"): every %s text is flagged c-format" ||
    fail "$(basename "$po"): $n text(s) with %s lack #, c-format"
done

HEADER='msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
'
# Each case: a name, then the entries after the header; po2cpp must refuse them.
bad() {
  local name=$1 body=$2
  mkdir -p "$TMP/$name"
  printf '%s\n%s\n' "$HEADER" "$body" >"$TMP/$name/de.po"
  if python3 "$SRC/po/po2cpp.py" "$TMP/$name/out.cpp" "$TMP/$name/de.po" 2>"$TMP/$name/err"; then
    fail "po2cpp accepted $name"
  elif grep -q 'de.po:[0-9]' "$TMP/$name/err"; then echo "ok: po2cpp refuses $name: $(cat "$TMP/$name/err")"
  else fail "po2cpp refused $name without naming the line: $(cat "$TMP/$name/err")"; fi
}
bad "a lost %s" 'msgid "Unable to write to %s"
msgstr "Schreibfehler"'
bad "another conversion" 'msgid "Unable to write to %s"
msgstr "%d kann nicht geschrieben werden"'
bad "a repeated msgid" 'msgid "Закрыть"
msgstr "Schließen"

msgid "Закрыть"
msgstr "Zu"'
bad "an unquoted string" 'msgid "Закрыть"
msgstr Schließen'
bad "a C++ escape out of the string" 'msgid "Закрыть"
msgstr "a" "b\" , {"x", "y"}, //"'
bad "an unknown escape" 'msgid "Закрыть"
msgstr "\q"'
bad "plural forms" 'msgid "Закрыть"
msgid_plural "Закрыть"
msgstr[0] "Schließen"'

# Fuzzy and untranslated entries are left out (the source shows), as msgfmt does.
mkdir -p "$TMP/skip"
printf '%s\n#, fuzzy\nmsgid "Закрыть"\nmsgstr "Zu"\n\nmsgid "Настройка"\nmsgstr ""\n\nmsgid "A\\"b\\\\c"\nmsgstr "x\\ty"\n' \
  "$HEADER" >"$TMP/skip/de.po"
if python3 "$SRC/po/po2cpp.py" "$TMP/skip/out.cpp" "$TMP/skip/de.po"; then
  n=$(grep -c '^    {".*", ".*"},$' "$TMP/skip/out.cpp")
  [ "$n" = 1 ] && grep -qF '{"A\"b\\c", "x\011y"}' "$TMP/skip/out.cpp" &&
    echo "ok: fuzzy and untranslated entries are left out, escapes kept" ||
    fail "po2cpp output: $(cat "$TMP/skip/out.cpp")"
else fail "po2cpp refused a file with fuzzy and untranslated entries"; fi

[ "$FAILS" -eq 0 ] && { echo "all checks passed"; exit 0; }
echo "$FAILS check(s) failed" >&2; exit 1
