#!/bin/bash
# The installer as a user runs it, silently (/S /STARTUP), into a fresh
# prefix: the program, its licence and the installed copy's mark in
# %LOCALAPPDATA%\Programs\Velmora, the Start-menu and sign-in shortcuts, the
# uninstall entry in the user's hive with each of its values. The installed
# program, started, keeps a drag in %APPDATA%\Velmora\Zamtrel.ini and
# nothing beside itself; where that folder cannot be made, the save fails
# with the usual box. The uninstaller (/S) takes away all the installer
# made and leaves the user's settings file alone. Installed again over
# itself, it keeps the choice of starting at sign-in.
. "$(dirname "$0")/lib.sh"
: "${VELMORA_SETUP:?set VELMORA_SETUP to the installer}" "${VELMORA_VERSION:?}"
[ -f "$VELMORA_SETUP" ] || { echo "no installer at $VELMORA_SETUP (make windows-dist)" >&2; exit 1; }

# reg_values KEY: the values of KEY (as user.reg spells it) in the user's
# hive, one "name"=value a line; written out by the server once it has ended.
reg_values() {
  awk -v k="[$1]" 'index($0, k " ") == 1 || $0 == k { on = 1; next } on && /^$/ { exit } on && /^"/ { print }' \
    "$WINEPREFIX/user.reg"
}
UNINST='Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Velmora'
reg_value() { reg_values "$UNINST" | sed -n "s/^\"$1\"=//p"; }
# The server ends a while after its last program; then the hive is on disk.
server_done() { timeout 60 wineserver -w; }
# Every file and folder of the prefix's drive C but the temporary folders
# (where the uninstaller's running copy is left for the system to delete
# at the next start, as every NSIS uninstaller's is).
drive_c_tree() { (cd "$WINEPREFIX/drive_c" && find . -path '*/Temp' -prune -o -print | sort); }

w32_start
wuser=${USER:-$(id -un)}
user_dir=$WINEPREFIX/drive_c/users/$wuser
check "the prefix has the user's folder ($user_dir)" [ -d "$user_dir" ]
inst=$user_dir/AppData/Local/Programs/Velmora
roaming=$user_dir/AppData/Roaming
menu="$roaming/Microsoft/Windows/Start Menu/Programs"
startup=$(find "$menu" -maxdepth 1 -iname startup)  # Wine spells it StartUp
win_user="C:\\\\users\\\\$wuser"  # as user.reg writes it
drive_c_tree >"$E2E_TMP/before"

wine "$VELMORA_SETUP" /S /STARTUP >"$E2E_TMP/setup.out" 2>&1
check "the installer ends with status 0 ($?)" [ $? = 0 ]
server_done
check "the installer put the program and its licence in Programs\\Velmora ($(ls "$inst" 2>/dev/null | tr '\n' ' '))" \
  [ "$(ls "$inst" 2>/dev/null | tr '\n' ' ')" = "LICENSE.txt Uninstall.exe Velmora.exe Velmora.installed " ]
check "the installed Velmora.exe is the program built" cmp -s "$inst/Velmora.exe" "$E2E_BIN"
check "the Start-menu shortcut" [ -s "$menu/Velmora.lnk" ]
check "the sign-in shortcut (/STARTUP)" [ -s "$startup/Velmora.lnk" ]
for lnk in "$menu/Velmora.lnk" "$startup/Velmora.lnk"; do
  check "${lnk#"$roaming/"} starts the installed program" grep -qaF 'AppData\Local\Programs\Velmora\Velmora.exe' "$lnk"
done
check "nothing written to %APPDATA%\\Velmora yet" [ ! -e "$roaming/Velmora" ]
reg_values "$UNINST" >"$E2E_TMP/entry"
check "the uninstall entry in user.reg ($(wc -l <"$E2E_TMP/entry") values)" [ -s "$E2E_TMP/entry" ]
while read -r name want; do
  got=$(reg_value "$name")
  check "uninstall entry: $name=$got" [ "$got" = "$want" ]
done <<EOV
DisplayName "Velmora"
DisplayVersion "$VELMORA_VERSION"
Publisher "The Velmora developers"
UninstallString "\\"$win_user\\\\AppData\\\\Local\\\\Programs\\\\Velmora\\\\Uninstall.exe\\""
InstallLocation "$win_user\\\\AppData\\\\Local\\\\Programs\\\\Velmora"
DisplayIcon "$win_user\\\\AppData\\\\Local\\\\Programs\\\\Velmora\\\\Velmora.exe,0"
NoModify dword:00000001
NoRepair dword:00000001
EOV
size=$(reg_value EstimatedSize)
size=$((16#${size#dword:}))
kib=$(( ($(stat -c %s "$inst"/* | paste -sd+)) / 1024 ))
check "uninstall entry: EstimatedSize $size KiB is the folder's $kib KiB, give or take 4" \
  [ "$size" -ge $((kib - 4)) -a "$size" -le $((kib + 4)) ]

# A press on the picture, moves in steps, the release: the place is stored.
drag() {  # drag DX DY
  local x y i
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 86)) $((y + 110)) sleep 0.15 mousedown 1 sleep 0.15
  for i in 1 2 3 4 5; do xdotool mousemove $((x + 86 + $1 * i / 5)) $((y + 110 + $2 * i / 5)) sleep 0.08; done
  xdotool sleep 0.1 mouseup 1
  sleep 0.8
}

# Where %APPDATA%\Velmora cannot be made (a file has its name), the drag's
# save fails with the box, and nothing lands beside the program.
: >"$roaming/Velmora"
if w32_launch "$inst"; then
  drag 40 30
  box=
  e2e_wait_for --within 4 eval 'box=$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null | head -1); [ -n "$box" ]'
  check "a settings folder that cannot be made: the save fails with the box titled \"Velmora\"" [ -n "$box" ]
  check "and nothing is written beside the installed program" [ ! -e "$inst/Zamtrel.ini" ]
  w32_stop
else
  fail "the installed clock did not appear"
fi
rm "$roaming/Velmora"

if w32_launch "$inst"; then
  drag 150 80
  read -r x y <<<"$(e2e_pos "$WIN")"
  check "the installed program keeps the drag in %APPDATA%\\Velmora\\Zamtrel.ini ($(w32_ini "$roaming/Velmora" Position X),$(w32_ini "$roaming/Velmora" Position Y) at $x,$y)" \
    [ "$(w32_ini "$roaming/Velmora" Position X) $(w32_ini "$roaming/Velmora" Position Y)" = "$x $y" ]
  check "and nothing beside itself" [ ! -e "$inst/Zamtrel.ini" ]
  check "nor in the folder it was started from" [ -z "$(ls -A "$E2E_TMP/elsewhere")" ]
  w32_stop
else
  fail "the installed clock did not appear"
fi
stored=$(md5sum <"$roaming/Velmora/Zamtrel.ini")

# Installed again over itself, silently and without /STARTUP (an update):
# the sign-in shortcut set up before stays, the settings are untouched.
wine "$VELMORA_SETUP" /S >"$E2E_TMP/setup2.out" 2>&1
check "installed again: the installer ends with status 0 ($?)" [ $? = 0 ]
server_done
check "installed again: the program is in place" cmp -s "$inst/Velmora.exe" "$E2E_BIN"
check "installed again: the sign-in shortcut set up before stays" [ -s "$startup/Velmora.lnk" ]
check "installed again: the settings file is untouched" [ "$(md5sum <"$roaming/Velmora/Zamtrel.ini")" = "$stored" ]
check "installed again: one uninstall entry, as before" [ "$(grep -c "^\[$UNINST\]" "$WINEPREFIX/user.reg")" = 1 ]

# The uninstaller runs from a copy of itself in the temporary folder: done
# when the server has ended.
wine "$inst/Uninstall.exe" /S >"$E2E_TMP/uninstall.out" 2>&1
check "the uninstaller ends with status 0 ($?)" [ $? = 0 ]
e2e_wait_for --within 60 eval '[ ! -e "$inst" ]'
server_done
check "the uninstaller removed the program's folder ($(ls -A "$inst" 2>/dev/null | tr '\n' ' '))" [ ! -e "$inst" ]
check "and the Start-menu shortcut" [ ! -e "$menu/Velmora.lnk" ]
check "and the sign-in shortcut" [ ! -e "$startup/Velmora.lnk" ]
check "and the uninstall entry ($(reg_values "$UNINST" | wc -l) values left)" \
  eval '! grep -q "^\[$UNINST\]" "$WINEPREFIX/user.reg"'
check "the settings file stays as the program left it" [ "$(md5sum <"$roaming/Velmora/Zamtrel.ini")" = "$stored" ]
drive_c_tree >"$E2E_TMP/after"
left=$(comm -13 "$E2E_TMP/before" "$E2E_TMP/after" | tr '\n' ' ')
check "nothing else is left on drive C than the settings file ($left)" \
  [ "$left" = "./users/$wuser/AppData/Roaming/Velmora ./users/$wuser/AppData/Roaming/Velmora/Zamtrel.ini " ]
e2e_finish
