#!/bin/bash
# held_lock.sh VELMORA.EXE PROFILE_WRITER.EXE
# Another writer holds the settings file's writers' lock and does not let go
# (profile_writer.exe hold): a drag of the clock cannot be saved, and after
# about a second shows the error box titled "Velmora"; the file stays as it
# was and the clock ticks on. Once the other writer let go, the next drag is
# saved. Prints how long the write waited before it gave up.
. "$(dirname "$0")/lib.sh"
WRITER=${2:?usage: $0 Velmora.exe profile_writer.exe}

# drag X Y: a drag of the watch from its present place, 100 px right, 80 down.
drag() {
  xdotool mousemove $(($1 + 86)) $(($2 + 110)) sleep 0.15 mousedown 1 sleep 0.15 mousemove $(($1 + 136)) $(($2 + 150)) \
          sleep 0.15 mousemove $(($1 + 186)) $(($2 + 190)) sleep 0.15 mouseup 1
}

w32_start
dir=$(w32_app_dir held)
printf '; the user'"'"'s\r\n[Position]\r\nX=10\r\nY=10\r\n[Foreign]\r\nK=v\r\n' >"$dir/Zamtrel.ini"
cp "$dir/Zamtrel.ini" "$E2E_TMP/before.ini"
w32_launch "$dir" || { fail "the clock did not appear"; e2e_finish; }

mkfifo "$E2E_TMP/hold"
exec 3<>"$E2E_TMP/hold"
wine "$WRITER" hold "Z:${dir//\//\\}\\Zamtrel.ini" - <"$E2E_TMP/hold" >"$E2E_TMP/held.out" 2>&1 3>&- &
holder=$!
E2E_PIDS+=($holder)
e2e_wait_for --within 10 grep -q held "$E2E_TMP/held.out"
check "the other writer holds the lock" grep -q held "$E2E_TMP/held.out"

read -r x y <<<"$(e2e_pos "$WIN")"
drag "$x" "$y"
t0=$(date +%s%N)
box=
e2e_wait_for --within 2 eval 'box=$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null | head -1); [ -n "$box" ]'
echo "the error box came $(( ($(date +%s%N) - t0) / 1000000 )) ms after the drag ended"
check "the write that cannot have the lock shows the error box titled \"Velmora\"" [ -n "$box" ]
check "the file stays as it was" cmp -s "$dir/Zamtrel.ini" "$E2E_TMP/before.ini"
check "the other writer still holds the lock (the write did not wait for it)" kill -0 "$holder"
if [ -n "$box" ]; then
  w32_ticks "while the box is shown"
  xdotool windowfocus --sync "$box" key Return 2>/dev/null || xdotool windowactivate --sync "$box" key Return
  e2e_wait_for eval '! w32_viewable "$box"'
fi
w32_ticks "after the error"

exec 3>&-  # the other writer lets go
wait "$holder"
check "the other writer ended well" [ $? = 0 ]
read -r x y <<<"$(e2e_pos "$WIN")"
drag "$x" "$y"
saved() { [ "$(w32_ini "$dir" Position X) $(w32_ini "$dir" Position Y)" = "$(e2e_pos "$WIN")" ]; }
check "then a drag is saved: $(e2e_pos "$WIN") ($(w32_ini "$dir" Position X),$(w32_ini "$dir" Position Y))" e2e_wait_for saved
check "no second error box" [ -z "$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null)" ]
check "the user's comment and section kept" grep -q "^K=v" "$dir/Zamtrel.ini"
w32_stop
e2e_finish
