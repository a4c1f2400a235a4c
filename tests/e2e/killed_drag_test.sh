#!/bin/bash
# The real clock killed (kill -9) while it is dragged back and forth under
# Xvfb, VELMORA_KILLS times (default 25): each drag moves it as far across as
# down, and its end writes X and Y in one rewrite, so after every kill the
# file's X and Y have moved by the same amount since the launch (never X
# without Y), and the file is whole (another program's lines before the
# clock's kept byte for byte). The settings file is 4 MB, so many kills fall
# inside a rewrite (counted by the copies they leave).
. "$(dirname "$0")/lib.sh"
KILLS=${VELMORA_KILLS:-25}

e2e_start
dir=$(e2e_app_dir killed)
ini=$dir/Zamtrel.ini
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "K%d=%s\n", i, "a value of a section the clock does not know"
             printf "[Position]\nX=10\nY=10\n" }' | sed '1i [Foreign]' >"$ini"
shape() { sed -E 's/^(X|Y)=-?[0-9]+$/\1=#/' "$1"; }
shape "$ini" >"$E2E_TMP/shape"
copies() { ls -A "$dir" | grep -c '^\.Zamtrel\.ini\.'; }

# Drags the clock by its picture 20 px down-right and back until killed.
drags_start() {
  local x y
  read -r x y <<<"$(e2e_pos "$WIN")"
  (
    while :; do
      xdotool mousemove $((x + 85)) $((y + 105)) sleep 0.02 mousedown 1 sleep 0.02 mousemove $((x + 95)) $((y + 115)) \
              sleep 0.02 mousemove $((x + 105)) $((y + 125)) sleep 0.02 mouseup 1 sleep 0.02
      xdotool mousemove $((x + 105)) $((y + 125)) sleep 0.02 mousedown 1 sleep 0.02 mousemove $((x + 95)) $((y + 115)) \
              sleep 0.02 mousemove $((x + 85)) $((y + 105)) sleep 0.02 mouseup 1 sleep 0.02
    done
  ) &
  DRAGS=$!
}
drags_stop() { kill -9 "$DRAGS" 2>/dev/null; wait "$DRAGS" 2>/dev/null; xdotool mouseup 1 2>/dev/null; }

apart=0 damaged=0 inside=0 replaced=0
for n in $(seq 1 "$KILLS"); do
  read -r x0 y0 <<<"$(e2e_ini_pos "$dir")"
  inode=$(stat -c %i "$ini")
  e2e_launch "$dir" || { fail "round $n: no window"; break; }
  drags_start
  sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", 0.3 + r / 32768 * 0.7 }')"
  kill -9 "$APP_PID"
  wait "$APP_PID" 2>/dev/null
  drags_stop
  [ "$(copies)" -gt 0 ] && inside=$((inside + 1))
  if ! shape "$ini" | cmp -s - "$E2E_TMP/shape"; then damaged=$((damaged + 1)); continue; fi
  read -r x1 y1 <<<"$(e2e_ini_pos "$dir")"
  [ $((x1 - x0)) = $((y1 - y0)) ] || { apart=$((apart + 1)); echo "round $n: $x0,$y0 -> $x1,$y1" >&2; }
  [ "$(stat -c %i "$ini")" != "$inode" ] && replaced=$((replaced + 1))
done
echo "$KILLS kills amid drags: $inside inside a rewrite, $replaced after the file was replaced; $damaged damaged files, $apart with X and Y apart"
check "no kill damaged the file" [ "$damaged" = 0 ]
check "no kill left X moved without Y" [ "$apart" = 0 ]
check "drags were stored before the kills ($replaced rounds)" [ "$replaced" -gt 0 ]
e2e_finish
