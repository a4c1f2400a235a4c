#!/bin/bash
# The Debian package tools/build-deb made: its files and their modes, its
# dependencies (from dpkg-shlibdeps, each library the program links), the
# validators on its desktop entry and metainfo, lintian without an error or
# a warning, and the version of the program inside.
SRC=${1:?usage: $0 SRC BUILD}
BUILD=${2:?usage: $0 SRC BUILD}
version=$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Version)
DEB=$BUILD/velmora_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
. "$SRC/tests/e2e/lib.sh" "$DEB"
. "$SRC/tests/package/lib.sh"
[ -f "$DEB" ] || { fail "no package at $DEB (tools/build-deb $BUILD makes it)"; e2e_finish; }

R=$E2E_TMP/root
dpkg-deb -x "$DEB" "$R"
want=$(expected_files usr/ velmora.1.gz "" | { cat; printf '%s\n' usr/share/doc/velmora/changelog.gz usr/share/doc/velmora/copyright; } | sort)
got=$(files_of "$R")
check "the package holds the expected files" [ "$got" = "$want" ]
[ "$got" = "$want" ] || diff <(echo "$want") <(echo "$got") >&2
bad=$(dpkg-deb -c "$DEB" | awk '$2 != "root/root" || ($1 ~ /^-/ && $6 != "./usr/bin/velmora" && $1 != "-rw-r--r--") || ($6 == "./usr/bin/velmora" && $1 != "-rwxr-xr-x") || ($1 ~ /^d/ && $1 != "drwxr-xr-x")')
check "every file is root's, 0644, the program 0755, folders 0755 ($bad)" [ -z "$bad" ]
validate_tree "$R" usr/share
for page in man1/velmora.1.gz de/man1/velmora.1.gz; do
  w=$(man_warnings "$R/usr/share/man/$page")
  check "the manual page $page formats without warnings ($w)" [ -z "$w" ]
done
check "the copyright file is machine-readable, MIT (Expat)" bash -c 'head -1 "$1" | grep -q copyright-format/1.0 && grep -qx "License: Expat" "$1"' _ "$R/usr/share/doc/velmora/copyright"

# Depends: exactly the packages of the libraries the program links, as
# dpkg-shlibdeps finds them; Recommends: the sound library it loads itself.
depends=$(dpkg-deb -f "$DEB" Depends)
recommends=$(dpkg-deb -f "$DEB" Recommends)
linked=$(readelf -d "$R/usr/bin/velmora" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
check "the program links libraries ($(echo $linked))" [ -n "$linked" ]
pkgs=
for lib in $linked; do
  pkg=$(dpkg -S "*/$lib" 2>/dev/null | grep -v -- '-dev\|-dbg' | head -1 | cut -d: -f1)
  check "Depends names $pkg, for $lib" grep -qE "(^|, )$pkg( |,|$)" <<<"$depends"
  pkgs="$pkgs $pkg"
done
# Loaded at the first text outside the readout's glyphs (the menu),
# libwayland-client when the Wayland backend is chosen, libxkbcommon at its
# first key and FreeType for its menu's text: no ELF entry names them.
for lib in libXft.so.2 libfontconfig.so.1 libwayland-client.so.0 libxkbcommon.so.0 libfreetype.so.6; do
  pkg=$(dpkg -S "*/$lib" 2>/dev/null | grep -v -- '-dev\|-dbg' | head -1 | cut -d: -f1)
  check "Depends names $pkg, for $lib (loaded by dlopen)" grep -qE "(^|, )$pkg( |,|$)" <<<"$depends"
  pkgs="$pkgs $pkg"
done
n_linked=$(tr ' ' '\n' <<<"$pkgs" | grep . | sort -u | wc -l)
n_depends=$(tr ',' '\n' <<<"$depends" | grep -c .)
check "Depends names nothing else ($depends)" [ "$n_depends" -eq "$n_linked" ]
check "Recommends libasound2 at its shlibs version ($recommends)" grep -qE '(^|, )libasound2 \(>= [0-9.]+\)' <<<"$recommends"
check "Recommends fonts-liberation ($recommends)" grep -qE '(^|, )fonts-liberation(,|$)' <<<"$recommends"
check "Recommends a CJK font for the Japanese, Chinese and Korean menus ($recommends)" grep -qE '(^|, )fonts-wqy-zenhei(,|$)' <<<"$recommends"
check "the program does not link libasound (loaded at the first laugh)" bash -c '! grep -q libasound <<<"$1"' _ "$linked"

# lintian: no error, no warning; an override only with its reason above it.
tags=$(lintian --tag-display-limit 0 "$DEB" 2>/dev/null)
check "lintian: no error or warning (${tags//$'\n'/; })" bash -c '! grep -qE "^(E|W): " <<<"$1"' _ "$tags"
for o in "$SRC"/debian/*lintian-overrides; do
  [ -f "$o" ] || continue
  bare=$(awk '/^[^#]/ && prev !~ /^#/ {print} {prev = $0}' "$o")
  check "$(basename "$o"): every override has its reason in a comment above it ($bare)" [ -z "$bare" ]
done

check "the packaged program is version $version" [ "$(env -u DISPLAY "$R/usr/bin/velmora" --version)" = "velmora $version" ]
e2e_finish
