# The end-to-end tests of the native Wayland backend: the clock on a private
# headless sway (tests/support/wayland.sh), seen through the compositor's own
# screenshots and driven by its virtual pointer (the wl_input helper).
# Source after lib.sh. A script whose compositor cannot start here exits 77,
# which ctest counts as skipped.
. "$(dirname "${BASH_SOURCE[0]}")/../support/wayland.sh"

WL_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WL_BMP=$WL_SRC/resources/watch.bmp
WL_SHOT_PY=$WL_SRC/tests/e2e/wayland_shot.py
WL_BG=336699                       # the outputs' background
WL_PIC=(5 5)                       # the picture's top-left in the window
WL_LABEL=(53 129 101 142)          # the readout's rectangle in the picture

# wl_e2e_start [sway_start options]: the compositor, or skip the script.
# Xwayland is not waited for (WL_XWAYLAND_WAIT seconds, 0 unless set): the
# native backend needs none.
wl_e2e_start() {
  VELMORA_XWAYLAND_WAIT=${WL_XWAYLAND_WAIT:-0} sway_start --bg "#$WL_BG" --log "$E2E_TMP" "$@" ||
    { echo "SKIP: sway cannot start here" >&2; exit 77; }
}

# wl_shot OUT [X Y W H]: the screen (default the first output) as a PPM file.
wl_shot() {
  local out=$1; shift
  wl_screenshot "$E2E_TMP/shot.png" "$@" && convert "$E2E_TMP/shot.png" "$out"
}

# wl_watch_at [X Y W H]: "X Y" of the watch picture's top-left in the area
# shot, found from what differs from the background; fails when nothing does.
wl_watch_at() {
  local x=${1:-0} y=${2:-0} found
  wl_shot "$E2E_TMP/find.ppm" "$@" || return 1
  found=$(python3 "$WL_SHOT_PY" find "$E2E_TMP/find.ppm" "$WL_BMP" $WL_BG) || return 1
  read -r fx fy <<<"$found"
  echo "$((fx + x)) $((fy + y))"
}

# wl_window_at [X Y W H]: the window's top-left (the picture's less its offset).
wl_window_at() {
  local p
  p=$(wl_watch_at "$@") || return 1
  read -r px py <<<"$p"
  echo "$((px - WL_PIC[0])) $((py - WL_PIC[1]))"
}

# wl_shows_at X Y [AX AY AW AH]: the window at X, Y in the area shot
# (default the first output) shows the watch exactly and the background
# everywhere else; the counts go to the log.
wl_shows_at() {
  local x=$1 y=$2 ax=${3:-0} ay=${4:-0}; shift 2
  wl_shot "$E2E_TMP/check.ppm" "$@" || return 1
  python3 "$WL_SHOT_PY" check "$E2E_TMP/check.ppm" "$WL_BMP" $WL_BG \
    $((x + WL_PIC[0] - ax)) $((y + WL_PIC[1] - ay)) "${WL_LABEL[@]}"
}

# wl_launch DIR [VAR=VALUE...]: starts DIR/velmora on the compositor (no X display
# named), sets APP_PID and waits until the watch shows.
wl_launch() {
  local d=$1; shift
  env -u DISPLAY "$@" "$d/velmora" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  APP_PID=$!
  E2E_PIDS+=($APP_PID)
  e2e_wait_for wl_watch_at >/dev/null ||
    { echo "the watch did not show" >&2; cat "$E2E_TMP/app.err" >&2; return 1; }
}

# wl_settings DIR X Y [LAUGH]: DIR's settings file with that place.
wl_settings() { printf '[Position]\nX=%s\nY=%s\n[Options]\nlaugh=%s\n' "$2" "$3" "${4:-0}" >"$1/Zamtrel.ini"; }

# wl_stored_is DIR "X Y": the settings file holds that place.
wl_stored_is() { [ "$(e2e_ini_pos "$1")" = "$2" ]; }
