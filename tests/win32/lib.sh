# Shared by the Windows program's end-to-end tests: the real Velmora.exe
# under Wine on a private Xvfb (from tests/e2e/lib.sh), in the Wine prefix the
# run made once (VELMORA_WINE: the folder tools/wine-prefix filled).
# Source it with the path of Velmora.exe, then call w32_start [--wm].
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

: "${VELMORA_WINE:?set VELMORA_WINE to a folder made by tools/wine-prefix}"
. "$(dirname "${BASH_SOURCE[0]}")/../support/wine_env.sh"
wine_env "$VELMORA_WINE"
export LANG=C.UTF-8  # Wine's en-US locale; window names in UTF-8 for xdotool
unset LC_ALL LC_TIME
W32_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
W32_BMP=$W32_SRC/resources/watch.bmp
# Wine's classic metrics: a frame of 4 and a caption of 19, so the client
# area starts at (4, 23) of the window and the picture, at (5, 5) of the
# client area, at (9, 28).
W32_PIC_X=9 W32_PIC_Y=28

# Each X server of a test gets a Wine server of its own, on a linked copy of
# the run's prefix (beside it, so on the same file system): Wine's desktop
# process stays on the display it first opened, so a server shared with the
# tests on other X servers, or kept from this test's previous X server, would
# show the program's windows nowhere.
W32_PREFIXES=$(mktemp -d "$VELMORA_WINE/run.XXXXXX")
W32_RUN_PREFIX=$WINEPREFIX
w32_cleanup() {
  [ "$WINEPREFIX" != "$W32_RUN_PREFIX" ] && wineserver -k 2>/dev/null
  e2e_cleanup
  rm -rf "$W32_PREFIXES"
}
trap w32_cleanup EXIT

# w32_start [--wm] ...: e2e_start, then a prefix of its own for that X server.
w32_start() {
  e2e_start "$@"
  [ "$WINEPREFIX" != "$W32_RUN_PREFIX" ] && wineserver -k 2>/dev/null
  export WINEPREFIX=$W32_PREFIXES/${DISPLAY#:}
  rm -rf "$WINEPREFIX"
  cp -al "$W32_RUN_PREFIX" "$WINEPREFIX"
}

# w32_app_dir NAME: a folder holding a copy of the program; its settings file lands there.
w32_app_dir() {
  local d="$E2E_TMP/$1"
  mkdir -p "$d"
  cp "$E2E_BIN" "$d/Velmora.exe"
  echo "$d"
}

# w32_launch DIR [env...]: starts DIR/Velmora.exe from another folder (the
# settings file goes beside the program, not into the current folder),
# through the command W32_WRAP (an array) when set; sets APP_PID to the wine
# process, whose status is the program's; waits for the clock, sets WIN.
W32_WRAP=()
w32_launch() {
  local d=$1; shift
  mkdir -p "$E2E_TMP/elsewhere"
  (cd "$E2E_TMP/elsewhere" && exec env "$@" "${W32_WRAP[@]}" wine "$d/Velmora.exe" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err") &
  APP_PID=$!
  E2E_PIDS+=($APP_PID)
  WIN=
  e2e_wait_for --within 20 e2e_found_clock --name '^Form1$' ||
    { echo "the clock's window did not appear" >&2; cat "$E2E_TMP/app.err" >&2; return 1; }
  sleep 0.3  # the first paint
}

# w32_stop: ends the clock we launched: the wine process and the program it
# started; then the test's own Wine server, with the desktop process it keeps.
w32_stop() {
  local p
  for p in $(ps -o pid= --ppid "$APP_PID" 2>/dev/null) "$APP_PID"; do kill "$p" 2>/dev/null; done
  wait "$APP_PID" 2>/dev/null
  wineserver -k 2>/dev/null
}

# w32_wait_exit SECONDS: sets EXIT_STATUS to the program's exit status once
# it has ended, to "running" when it has not within SECONDS. (Without a WM
# Wine waits 2 s for each managed window it destroys.)
w32_wait_exit() {
  EXIT_STATUS=running
  e2e_wait_for --within "$1" e2e_gone "$APP_PID" 2>/dev/null || return 0
  wait "$APP_PID"
  EXIT_STATUS=$?
}

# w32_ini DIR SECTION KEY: a value of DIR/Zamtrel.ini as the program wrote it.
w32_ini() {
  tr -d '\r' <"$1/Zamtrel.ini" 2>/dev/null | awk -v s="[$2]" -v k="$3" '
    $0 == s { on = 1; next } /^\[/ { on = 0 } on && index($0, k "=") == 1 { print substr($0, length(k) + 2); exit }'
}

# w32_readout_shot OUT: the readout's pixels at the clock's present place.
w32_readout_shot() {
  local x y
  read -r x y <<<"$(e2e_pos "$WIN")"
  import -window root -crop "90x13+$((x + W32_PIC_X + 53))+$((y + W32_PIC_Y + 129))" +repage "$1" 2>/dev/null
}

# w32_ticks WHAT: the readout changes within two seconds.
w32_ticks() {
  w32_readout_shot "$E2E_TMP/tick-a.png"
  check "$1: the readout ticks (changes within 2 s)" e2e_wait_for --within 2 w32_readout_differs "$E2E_TMP/tick-a.png"
}
# w32_readout_differs PNG: the readout's pixels now are not those of PNG.
w32_readout_differs() {
  local n
  w32_readout_shot "$E2E_TMP/tick-b.png"
  n=$(compare -metric AE "$1" "$E2E_TMP/tick-b.png" null: 2>&1 | cut -d' ' -f1)
  [ "${n:-0}" != 0 ]
}

# w32_viewable WINDOW, w32_unmapped WINDOW: its map state.
w32_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
w32_unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q IsUnMapped; }

# w32_net_state WINDOW: its _NET_WM_STATE atoms.
w32_net_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
