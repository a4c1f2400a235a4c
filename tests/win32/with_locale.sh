#!/bin/bash
# with_locale.sh LOCALE COMMAND [ARGS...]: runs COMMAND with LANG=LOCALE.UTF-8
# (LC_ALL and LANGUAGE emptied). Wine names the user's locale and display
# language from the host's locale, which the C library must know: one the
# host has not generated is compiled for this run alone, in a folder of its
# own that LOCPATH names (the system's locales are left as they are).
set -u
locale=$1
shift
tmp=
trap '[ -n "$tmp" ] && rm -rf "$tmp"' EXIT
if ! locale -a 2>/dev/null | grep -qix "$locale.utf-\?8"; then
  tmp=$(mktemp -d)
  localedef -i "$locale" -f UTF-8 "$tmp/$locale.UTF-8" || { echo "cannot compile the locale $locale" >&2; exit 1; }
  export LOCPATH=$tmp
fi
export LANG=$locale.UTF-8 LC_ALL= LANGUAGE=
"$@"
