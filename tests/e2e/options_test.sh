#!/bin/bash
# The command line of the real binary (in English: the tables below; French
# and German at the end): --help and --version print to stdout
# and exit 0 without a display; a fault prints one line naming it and the
# usage on stderr and exits 2, an argument it echoes quoted with its control
# bytes escaped; a failed write of the help fails; and under
# Xvfb --reset-position opens at 10,10 this time, keeps the stored place
# until the next move, and a start without options opens where it was put.
. "$(dirname "$0")/lib.sh"
unset LANGUAGE LC_MESSAGES LANG
export LC_ALL=C.UTF-8  # the texts as written, whatever the caller's language

out=$E2E_TMP/out err=$E2E_TMP/err
usage=$(env -u DISPLAY "$E2E_BIN" --help)
check "the usage names the program" grep -q '^Usage: velmora ' <<<"$usage"

# arguments | status | stdout: usage, version or empty | first line of stderr ("" none)
while IFS='|' read -r args status want_out err_line; do
  # shellcheck disable=SC2086
  env -u DISPLAY "$E2E_BIN" $args >"$out" 2>"$err"
  rc=$?
  case $want_out in
    usage) want=$usage ;;
    version) want="velmora $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$E2E_BIN")/CMakeCache.txt")" ;;
    *) want= ;;
  esac
  check "velmora $args: exit status $status ($rc)" [ "$rc" = "$status" ]
  check "velmora $args: stdout" [ "$(cat "$out")" = "$want" ]
  if [ -n "$err_line" ]; then
    check "velmora $args: one line naming it, then the usage, on stderr" \
      [ "$(cat "$err")" = "$(printf '%s\n%s' "$err_line" "$usage")" ]
  else
    check "velmora $args: nothing on stderr ($(cat "$err"))" [ ! -s "$err" ]
  fi
done <<'EOT'
--help|0|usage|
-h|0|usage|
--version|0|version|
--version --help|0|usage|
--bogus|2||velmora: unknown option '--bogus'
--help --bogus|2||velmora: unknown option '--bogus'
-display|2||velmora: unknown option '-display'
--version=2|2||velmora: option '--version' takes no value
clock|2||velmora: unexpected argument 'clock'
EOT

# An argument that holds an escape sequence, stray bytes or a character that
# reorders the text is echoed as the shell's $'...', its control bytes
# escaped: nothing on stderr is a command to the terminal, and the quoted form
# pasted back into the shell is the argument again. Readable text stays as it is.
export LC_ALL=C.UTF-8  # for \u in $'...', as the user's shell reads it
while IFS='|' read -r arg err_line; do
  eval "arg=$arg"  # the table's own $'...': the bytes themselves
  env -u DISPLAY "$E2E_BIN" "$arg" >"$out" 2>"$err"
  rc=$?
  first=$(head -1 "$err")
  check "$err_line: exit status 2 ($rc)" [ "$rc" = 2 ]
  check "$err_line: the first line on stderr (${first@Q})" [ "$first" = "$err_line" ]
  check "$err_line: no control byte on stderr" eval '! grep -q "[[:cntrl:]]" "$err"'
  eval "back=${first#velmora: * * }"
  check "$err_line: pasted back into the shell, it is the argument" [ "$back" = "$arg" ]
done <<'EOT'
$'--\e[2J'|velmora: unknown option $'--\x1b[2J'
$'\e]0;owned\a'|velmora: unexpected argument $'\x1b]0;owned\x07'
$'--a\nb'|velmora: unknown option $'--a\x0ab'
$'--\xc2\x9b2J'|velmora: unknown option $'--\u009b2J'
$'--\xff'|velmora: unknown option $'--\xff'
$'--it\'s'|velmora: unknown option $'--it\'s'
'--часы'|velmora: unknown option '--часы'
EOT
unset LC_ALL

for args in --help --version; do
  env -u DISPLAY "$E2E_BIN" $args >/dev/full 2>"$err"
  rc=$?
  check "velmora $args into a full disk: exit status 1 ($rc) and a word on stderr" [ $rc = 1 -a -s "$err" ]
done
env -u DISPLAY "$E2E_BIN" --reset-position >"$out" 2>"$err"
rc=$?
check "velmora --reset-position without a display: the display's error, status 1 ($rc)" [ $rc = 1 ]
check "velmora --reset-position without a display: one line ($(cat "$err"))" [ "$(wc -l <"$err")" = 1 ]

# --- --reset-position under Xvfb
# launch_with DIR OPTION: starts DIR/velmora with OPTION (e2e_launch puts the program last).
launch_with() { e2e_launch "$1" sh -c "exec \"\$0\" $2"; }
# In French and German: the help and a fault's line, the options and the
# quoted argument as typed.
fr_help=$(env -u DISPLAY LC_ALL= LANG=en_US.UTF-8 LANGUAGE=fr "$E2E_BIN" --help)
check "LANGUAGE=fr: the help in French ($(head -1 <<<"$fr_help"))" \
  [ "$(head -1 <<<"$fr_help")" = "Utilisation$(printf '\302\240'): velmora [--reset-position] [--backend=NAME] | --help | --version" ]
check "LANGUAGE=fr: --version's line in French" grep -qx "  --version         afficher la version et quitter" <<<"$fr_help"
env -u DISPLAY LC_ALL=de_DE.UTF-8 "$E2E_BIN" --bogus >"$out" 2>"$err"
rc=$?
check "LC_ALL=de_DE.UTF-8 --bogus: exit status 2 ($rc)" [ "$rc" = 2 ]
check "LC_ALL=de_DE.UTF-8 --bogus: the fault in German ($(head -1 "$err"))" [ "$(head -1 "$err")" = "velmora: unbekannte Option '--bogus'" ]
check "LC_ALL=de_DE.UTF-8 --bogus: then the German usage" grep -q "^Aufruf: velmora " "$err"

e2e_start
dir=$(e2e_app_dir reset)
stored=$(printf '[Position]\nX=700\nY=500\n[Options]\nlaugh=0')
echo "$stored" >"$dir/Zamtrel.ini"
launch_with "$dir" --reset-position && {
  check "--reset-position: opens at 10,10 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "10 10" ]
  sleep 1
  check "--reset-position: the stored place is kept until a move" [ "$(cat "$dir/Zamtrel.ini")" = "$stored" ]
  e2e_drag "85 105" 40 30
  check "--reset-position: a move stores the new place" [ "$(cat "$dir/Zamtrel.ini")" = "$(printf '[Position]\nX=50\nY=40\n[Options]\nlaugh=0')" ]
  e2e_stop
}
e2e_launch "$dir" && check "without options: opens where it was put, 50,40 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "50 40" ]
e2e_stop
e2e_finish
