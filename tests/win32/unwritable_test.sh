#!/bin/bash
# An unwritable folder under Wine: the clock starts (reading needs nothing),
# a drag that cannot be saved shows the error box titled "Velmora", closed by
# a key, and the clock goes on ticking where it was put. The folder is made
# read-only by a private mount, which holds even for root. Wine's server
# opens files for its programs, so it must run in that mount namespace too:
# each X server's copy of the prefix (w32_start) has a server not yet
# started, which the program starts there.
. "$(dirname "$0")/lib.sh"
unshare -m true 2>/dev/null || { echo "cannot make a private mount (unshare -m)" >&2; exit 1; }

for mode in "" "--wm"; do
  name=${mode:-no WM}
  name=${name/--wm/openbox}
  w32_start $mode
  dir=$(w32_app_dir "ro${mode}")
  W32_WRAP=(unshare -m sh -c "mount --bind '$dir' '$dir' && mount -o remount,ro,bind '$dir' '$dir' && exec \"\$@\"" sh)
  w32_launch "$dir" ||
    { fail "$name: the clock did not appear"; e2e_reset; continue; }
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 86)) $((y + 110)) sleep 0.15 mousedown 1 sleep 0.15 mousemove $((x + 136)) $((y + 150)) \
          sleep 0.15 mousemove $((x + 186)) $((y + 190)) sleep 0.15 mouseup 1
  box=
  e2e_wait_for --within 4 eval 'box=$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null | head -1); [ -n "$box" ]'
  check "$name: the failed save shows the error box titled \"Velmora\"" [ -n "$box" ]
  check "$name: nothing was written" [ ! -e "$dir/Zamtrel.ini" ]
  if [ -n "$box" ]; then
    w32_ticks "$name: while the box is shown"
    xdotool windowfocus --sync "$box" key Return 2>/dev/null || xdotool windowactivate --sync "$box" key Return
    gone=
    e2e_wait_for eval '! w32_viewable "$box"' && gone=1
    check "$name: Return closes the box" [ -n "$gone" ]
  fi
  read -r x1 y1 <<<"$(e2e_pos "$WIN")"
  check "$name: the clock stays where it was put ($x,$y -> $x1,$y1)" [ "$((x1 - x)) $((y1 - y))" = "100 80" ]
  w32_ticks "$name: after the error"
  w32_stop
  e2e_reset
done
e2e_finish
