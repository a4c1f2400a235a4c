#!/bin/bash
# The menu in the user's language, on the real binary under Xvfb: each
# environment below draws its top-level menu pixel for pixel as the one it
# names does (LANGUAGE=fr as a French locale, a language that does not ship
# as English, C and Russian as the form's own texts), and the languages
# differ from each other; a Japanese menu opens and is drawn too. Which text
# each catalog holds is the framework's test; this is where the user sees it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"

# Every variable the language is read from, emptied (empty counts as unset),
# then the round's own.
CLEAN=(LANGUAGE= LC_ALL= LC_MESSAGES= LANG=)

# menu_digest NAME ENV...: the clock started with ENV, its menu opened; prints
# a digest of the menu's pixels and its size, empty when it did not open.
menu_digest() {
  local name=$1 dir png; shift
  dir=$(e2e_app_dir "$name")
  e2e_launch "$dir" "${CLEAN[@]}" "$@" || return 1
  e2e_wait_for e2e_shows_time
  if open_menu; then
    png=$(shot "menu-$name")
    echo "$(convert "$png" -crop "${MW}x${MH}+${MX}+${MY}" +repage -depth 8 rgb:- | md5sum | cut -c1-16) ${MW}x${MH}"
    close_menu
  fi
  e2e_stop
}

e2e_start
declare -A DIGEST
while IFS='|' read -r name envs; do
  # shellcheck disable=SC2086
  DIGEST[$name]=$(menu_digest "$name" $envs)
  check "$name ($envs): the menu opens (${DIGEST[$name]})" [ -n "${DIGEST[$name]}" ]
done <<'EOT'
source|LANG=C
posix|LANG=POSIX
russian|LANG=ru_RU.UTF-8
english|LANG=en_US.UTF-8
french|LANG=fr_FR.UTF-8
french-language|LANG=en_US.UTF-8 LANGUAGE=fr
french-euro|LC_ALL=fr_FR.UTF-8@euro
french-list|LANG=de_DE.UTF-8 LANGUAGE=fr:de
german|LANG=de_DE.UTF-8
unshipped|LANG=sv_SE.UTF-8
traditional-chinese|LANG=zh_TW.UTF-8
japanese|LANG=ja_JP.UTF-8
EOT

same() {  # same A B: the two menus are drawn alike
  check "$1 is drawn as $2" [ -n "${DIGEST[$1]}" -a "${DIGEST[$1]}" = "${DIGEST[$2]}" ]
}
differ() {
  check "$1 and $2 differ" [ -n "${DIGEST[$1]}" -a "${DIGEST[$1]}" != "${DIGEST[$2]}" ]
}
same posix source
same russian source
same french-language french
same french-euro french
same french-list french
same unshipped english
same traditional-chinese english
differ french english
differ french german
differ french source
differ english source
differ japanese english
e2e_finish
