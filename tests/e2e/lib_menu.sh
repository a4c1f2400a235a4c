# Helpers of the context-menu test: the menu's windows, their rows as the
# highlight shows them, the about window, colours of screenshots and waiting
# for the clock to exit. Source after lib.sh.

MENU_FACE=212,208,200
MENU_NAVY=10,36,106
ABOUT_SIZE=215x192

# menu_windows: the mapped windows of the open menu, the top level first (creation order).
menu_windows() { xdotool search --onlyvisible --classname '^velmora-menu$' 2>/dev/null | sort -n; }
menu_count_is() { [ "$(menu_windows | wc -l)" -eq "$1" ]; }

# geom WIN -> "X Y W H" (root position and size).
geom() {
  [ -n "$1" ] || return 1
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# open_menu_at X Y: a right-click at root X,Y; sets MENU (the top level) and MX MY MW MH.
open_menu_at() {
  MENU=
  xdotool mousemove "$1" "$2" sleep 0.1 click 3
  e2e_wait_for menu_count_is 1 || return 1
  MENU=$(menu_windows | head -1)
  read -r MX MY MW MH <<<"$(geom "$MENU")"
}

# open_menu: a right-click on the dial of the clock window $WIN, at (75,95) in it.
open_menu() {
  local x y
  read -r x y <<<"$(e2e_pos "$WIN")"
  open_menu_at $((x + 75)) $((y + 95))
}

# close_menu: Escape until no menu window is left (at most three levels).
close_menu() {
  local i
  for i in 1 2 3; do menu_count_is 0 && return 0; xdotool key Escape; sleep 0.15; done
  e2e_wait_for menu_count_is 0
}

# shot NAME: a screenshot of the root window, kept under $E2E_TMP; prints its path.
shot() { import -window root "$E2E_TMP/$1.png" && echo "$E2E_TMP/$1.png"; }
# shot_with_text NAME: shot NAME (its path in SHOT) taken between two equal
# readings of the clock $WIN's readout, so that it shows the text in
# SHOT_TEXT (a tick can fall between a screenshot and a reading of the text).
shot_with_text() {
  local i
  for i in 1 2 3; do
    SHOT_TEXT=$(e2e_readout "$WIN")
    SHOT=$(shot "$1")
    [ "$(e2e_readout "$WIN")" = "$SHOT_TEXT" ] && return 0
  done
  return 1
}

# near R,G,B R,G,B: equal within 8 per channel.
near() {
  local a b
  IFS=, read -r -a a <<<"$1"; IFS=, read -r -a b <<<"$2"
  local i d
  for i in 0 1 2; do d=$((a[i] - b[i])); [ ${d#-} -le 8 ] || return 1; done
}

# pixels PNG GEOMETRY: every pixel of a crop as "x y r,g,b", one a line.
pixels() {
  convert "$1" -crop "$2" +repage -depth 8 txt:- 2>/dev/null |
    sed -nE 's/^([0-9]+),([0-9]+): *\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3,\4,\5/p'
}

# pixel_of PNG X Y -> "r,g,b"
pixel_of() { pixels "$1" "1x1+$2+$3" | awk '{print $3}'; }

# navy_band PNG WIN [COLUMN]: the rows of WIN (window coordinates) whose gutter
# column (5 unless given) is the highlight's navy, as "TOP BOTTOM" (bottom
# exclusive); empty when none.
navy_band() {
  local x y w h
  read -r x y w h <<<"$(geom "$2")"
  pixels "$1" "1x${h}+$((x + ${3:-5}))+${y}" | while read -r _ py c; do
    near "$c" "$MENU_NAVY" && echo "$py"
  done | awk 'NR == 1 {t = $1} {b = $1 + 1} END {if (NR) print t, b}'
}

# white_count PNG GEOMETRY: how many pixels of the crop are near white.
white_count() {
  pixels "$1" "$2" | awk '{split($3, c, ","); if (c[1] > 230 && c[2] > 230 && c[3] > 230) n++} END {print n + 0}'
}

# about_window: the about window (mapped or not), by its title.
about_window() {
  local w
  for w in $(xdotool search --classname '^velmora$' 2>/dev/null); do
    [ "$(xprop -id "$w" WM_NAME 2>/dev/null)" = 'WM_NAME(UTF8_STRING) = " Привет"' ] && { echo "$w"; return 0; }
  done
  return 1
}
map_state() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | awk '/Map State/ {print $3}'; }  # no id: xwininfo would wait for a click
viewable() { [ "$(map_state "$1")" = IsViewable ]; }
not_viewable() { [ "$(map_state "$1")" != IsViewable ]; }

# paper_share PNG GEOMETRY: per cent of the crop's pixels in the greeting's
# cream paper colours (warm, light: red over green over blue).
paper_share() {
  pixels "$1" "$2" | awk '{split($3, c, ",")
    if (c[1] >= 200 && c[1] >= c[2] && c[2] > c[3] && c[1] - c[3] >= 20 && c[3] >= 130) p++; n++}
    END {print n ? int(100 * p / n) : 0}'
}

# count_of PNG GEOMETRY R,G,B: how many pixels of the crop are exactly that colour.
count_of() { pixels "$1" "$2" | awk -v c="$3" '$3 == c {n++} END {print n + 0}'; }

# wait_exit: waits up to 5 s for the clock $APP_PID to end; its exit status, 124 if it did not.
ended() { case "$(ps -o stat= -p "$APP_PID" 2>/dev/null)" in ''|Z*) return 0 ;; esac; return 1; }
wait_exit() {
  e2e_wait_for ended || return 124
  wait "$APP_PID"
}

# file_stamp FILE: content digest and modification time, to tell a rewrite of the same bytes.
file_stamp() { [ -e "$1" ] && echo "$(md5sum <"$1") $(stat -c %y "$1")" || echo none; }
