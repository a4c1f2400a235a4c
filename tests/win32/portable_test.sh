#!/bin/bash
# The portable zip: exactly the program built, its licence and the read-me
# (the version, where the settings go, how to start it at sign-in), text
# with Windows line ends; unpacked into a folder of the user's, the copy
# keeps a drag in Zamtrel.ini beside itself and nothing in %APPDATA%.
. "$(dirname "$0")/lib.sh"
: "${VELMORA_PORTABLE:?set VELMORA_PORTABLE to the zip}" "${VELMORA_VERSION:?}"
[ -f "$VELMORA_PORTABLE" ] || { echo "no zip at $VELMORA_PORTABLE (make windows-dist)" >&2; exit 1; }

entries=$(unzip -Z1 "$VELMORA_PORTABLE" | tr '\n' ' ')
check "the zip holds the licence, the read-me and the program ($entries)" \
  [ "$entries" = "LICENSE.txt README.txt Velmora.exe " ]
check "the zip passes its own check" unzip -tq "$VELMORA_PORTABLE"
unpacked=$E2E_TMP/unpacked
mkdir -p "$unpacked"
unzip -q "$VELMORA_PORTABLE" -d "$unpacked"
check "its Velmora.exe is the program built" cmp -s "$unpacked/Velmora.exe" "$E2E_BIN"
check "its LICENSE.txt is the licence" cmp -s <(tr -d '\r' <"$unpacked/LICENSE.txt") "$W32_SRC/LICENSE"
readme=$(tr -d '\r' <"$unpacked/README.txt")
for want in "Velmora $VELMORA_VERSION" "Zamtrel.ini" "beside" "shell:startup" "Run anyway"; do
  check "the read-me says \"$want\"" grep -qF "$want" <<<"$readme"
done
for f in LICENSE.txt README.txt; do
  check "$f has Windows line ends only" \
    [ "$(grep -c $'\r$' "$unpacked/$f")" = "$(wc -l <"$unpacked/$f")" -a "$(wc -l <"$unpacked/$f")" -gt 0 ]
done

w32_start
roaming=$WINEPREFIX/drive_c/users/${USER:-$(id -un)}/AppData/Roaming
dir=$E2E_TMP/"Мои часы"
mkdir -p "$dir"
unzip -q "$VELMORA_PORTABLE" -d "$dir"
if w32_launch "$dir"; then
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 86)) $((y + 110)) sleep 0.15 mousedown 1 sleep 0.15
  for i in 1 2 3 4 5; do xdotool mousemove $((x + 86 + 30 * i)) $((y + 110 + 20 * i)) sleep 0.08; done
  xdotool sleep 0.1 mouseup 1 sleep 0.8
  read -r x y <<<"$(e2e_pos "$WIN")"
  check "the portable copy keeps the drag beside itself ($(w32_ini "$dir" Position X),$(w32_ini "$dir" Position Y) at $x,$y)" \
    [ "$(w32_ini "$dir" Position X) $(w32_ini "$dir" Position Y)" = "$x $y" ]
  check "and nothing in %APPDATA%\\Velmora" [ ! -e "$roaming/Velmora" ]
  w32_stop
else
  fail "the portable clock did not appear"
fi
e2e_finish
