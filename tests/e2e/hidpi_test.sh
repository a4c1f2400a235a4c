#!/bin/bash
# The clock on a 3840x2160 screen of twice the density (Xft.dpi: 192, as a
# desktop at 200 % sets it) and, with GDK_SCALE=3, of three times: the window
# at s times its size; its X SHAPE exactly the non-key pixels of the watch
# drawn for that density, at (5s, 5s); the icon also drawn at s times 32
# pixels; the readout inside the picture's display window, in the readout's
# grey with white digits drawn from the glyphs pre-rendered for that density,
# no font library mapped before the first menu; the menu's rows s times their
# height at the base density; the about window s times its size, centred; a
# drag moves the clock by the pointer's movement and stores the place in
# screen pixels. A density beyond the screen is held to what fits it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"

SRC=$(cd "$(dirname "$0")/../.." && pwd)
READBACK=$(e2e_helper shape_readback) || exit 1

reset_x() { e2e_stop; e2e_reset; }

# open_menu_scaled S: a right-click on the dial, at s times the base density's (75,95).
open_menu_scaled() {
  local x y
  read -r x y <<<"$(e2e_pos "$WIN")"
  open_menu_at $((x + 75 * $1)) $((y + 95 * $1))
}

# first_row_height NAME S: the top level's first row, highlighted by Down: its height in pixels.
first_row_height() {
  open_menu_scaled "$2" || { echo 0; return; }
  xdotool key Down; sleep 0.3
  local band t b
  band=$(navy_band "$(shot "row$1")" "$MENU" $((5 * $2)))
  xdotool key Escape; e2e_wait_for menu_count_is 0
  read -r t b <<<"$band"
  echo $(( ${b:-0} - ${t:-0} ))
}

no_fonts_mapped() { ! grep -qE 'libXft|libfontconfig|libfreetype' "/proc/$APP_PID/maps"; }

# digit_heights S: the least and the greatest height of the digits in the
# glyphs the clock carries for density S (resources/readout_glyphs[-Sx].bin).
digit_heights() {
  local f=$SRC/resources/readout_glyphs.bin
  [ "$1" = 1 ] || f=$SRC/resources/readout_glyphs-${1}x.bin
  python3 - "$f" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
at = 8 + b[7]
count = struct.unpack_from("<H", b, at + 4)[0]
hs = [b[at + 10 + 12 * i + 7] for i in range(count)
      if 0x30 <= struct.unpack_from("<I", b, at + 10 + 12 * i)[0] <= 0x39]
print(min(hs), max(hs))
PY
}

# readout_width S TEXT: TEXT's width in the glyphs for density S, the advances
# added up as the label measures its caption.
readout_width() {
  local f=$SRC/resources/readout_glyphs.bin
  [ "$1" = 1 ] || f=$SRC/resources/readout_glyphs-${1}x.bin
  python3 - "$f" "$2" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read()
at = 8 + b[7]
count = struct.unpack_from("<H", b, at + 4)[0]
adv = {struct.unpack_from("<I", b, at + 10 + 12 * i)[0]: b[at + 10 + 12 * i + 10] for i in range(count)}
print(sum(adv.get(ord(c), 0) for c in sys.argv[2]))
PY
}

# white_box PNG GEOMETRY: the bounding box "L T R B" (right, bottom exclusive)
# of the pure white pixels of a crop, crop coordinates.
white_box() {
  pixels "$1" "$2" | awk '$3 == "255,255,255" {
      if (!n++ || $1 < l) l = $1; if ($1 > r) r = $1; if (n == 1 || $2 < t) t = $2; if ($2 > b) b = $2 }
      END { if (n) print l, t, r + 1, b + 1 }'
}

# The bounding box "L T R B" (right, bottom exclusive) of the readout's grey
# (128,128,128) within the window's rectangle at X,Y of size W x H, window coordinates.
grey_box() {  # grey_box PNG X Y W H
  pixels "$1" "${4}x${5}+${2}+${3}" | awk '$3 == "128,128,128" {
      if (!n++ || $1 < l) l = $1; if ($1 > r) r = $1; if (n == 1 || $2 < t) t = $2; if ($2 > b) b = $2 }
      END { if (n) print l, t, r + 1, b + 1 }'
}

# --- the menu's row height at the base density, for comparison
e2e_start --size 3840x2160
DIR=$(e2e_app_dir base)
e2e_launch "$DIR" && e2e_wait_for e2e_shows_time
check "base density: no font library is mapped while the clock ticks" no_fonts_mapped
ROW1=$(first_row_height base 1)
check "base density: the menu's row is measured ($ROW1 px)" [ "$ROW1" -ge 12 ]
reset_x

run_case() {  # run_case NAME S ENV...
  local name=$1 s=$2; shift 2
  W="$name (s=$s)"
  e2e_start --size 3840x2160
  echo 'Xft.dpi: 192' | xrdb -merge
  DIR=$(e2e_app_dir "$name")
  e2e_launch "$DIR" "$@" || { fail "$W: the clock did not start"; reset_x; return; }
  e2e_wait_for e2e_shows_time
  check "$W: no font library is mapped at start: the readout needs none" no_fonts_mapped
  local x y w h
  read -r x y w h <<<"$(geom "$WIN")"
  check "$W: the window is $((186 * s))x$((297 * s)) at the default place 10,10 (${w}x$h at $x,$y)" \
        [ "$w $h $x $y" = "$((186 * s)) $((297 * s)) 10 10" ]

  local bmp=$SRC/resources/watch-${s}x.bmp out
  out=$("$READBACK" compare "$WIN" "$bmp" $((5 * s)) $((5 * s)) 2>&1)
  check "$W: bounding and input shape = the ${s}x watch's pixels at $((5 * s)),$((5 * s)) (${out//$'\n'/; })" [ $? = 0 ]
  local icons
  icons=$(xprop -id "$WIN" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
  check "$W: _NET_WM_ICON holds the 32-pixel icon and the one drawn at $((32 * s)) ($icons)" \
        [ "$icons" = "Icon (32 x 32) Icon ($((32 * s)) x $((32 * s))) " ]

  # The readout: its grey inside the display window (picture columns 53-126,
  # rows 129-141 at 1x, at s times that and 5s from the window's corner), as
  # wide as its text in the glyphs for the density, its digits white.
  local png box l t r b dl dt dr db white text
  shot_with_text "clock-$name"
  png=$SHOT text=$SHOT_TEXT
  box=$(grey_box "$png" "$x" "$y" "$w" "$h")
  read -r l t r b <<<"$box"
  dl=$((58 * s)) dt=$((134 * s)) dr=$((132 * s)) db=$((147 * s))
  [ -n "$box" ] || { fail "$W: no readout grey in the window"; l=0 t=0 r=0 b=0; }
  check "$W: the readout's grey ($box) lies inside the display window $dl,$dt-$dr,$db" \
        [ "$l" -ge "$dl" -a "$t" -ge "$dt" -a "$r" -le "$dr" -a "$b" -le "$db" ]
  check "$W: the readout '$text' is as wide as its text at the density ($((r - l)) px)" \
        [ $((r - l)) = "$(readout_width "$s" "$text")" ]
  white=$(white_count "$png" "$((r - l))x$((b - t))+$((x + l))+$((y + t))")
  check "$W: white digits on it, drawn for the density ($white pixels)" [ "$white" -ge $((40 * s * s)) ]
  # The digits are as tall as those pre-rendered for this density, which the
  # base density's (or any other factor's) are not.
  local lo hi wl wt wr wb
  read -r lo hi <<<"$(digit_heights "$s")"
  read -r wl wt wr wb <<<"$(white_box "$png" "$((r - l))x$((b - t))+$((x + l))+$((y + t))")"
  check "$W: the digits are ${lo}-$hi px high, as the ${s}x glyphs' ($((${wb:-0} - ${wt:-0})) px)" \
        [ $((${wb:-0} - ${wt:-0})) -ge "$lo" -a $((${wb:-0} - ${wt:-0})) -le "$hi" ]
  check "$W: the readout shows the time" grep -Eq "$READOUT" <<<"$(e2e_readout "$WIN")"

  # The menu: its rows s times the base density's.
  local row
  row=$(first_row_height "$name" "$s")
  check "$W: the menu's row is about $s times $ROW1 ($row)" \
        [ "$row" -ge $((s * ROW1 - s)) -a "$row" -le $((s * ROW1 + s)) ]

  # The about window: s times 215x192, centred on the screen.
  open_menu_scaled "$s" && xdotool key Down Down Return
  local a= aw=0 ah=0 ax=0 ay=0
  e2e_wait_for about_window >/dev/null && a=$(about_window)
  if [ -n "$a" ] && e2e_wait_for viewable "$a"; then
    sleep 0.4
    read -r ax ay aw ah <<<"$(geom "$a")"
  else
    fail "$W: the about window did not show"
    reset_x
    return
  fi
  local ew=$((215 * s)) eh=$((192 * s))
  check "$W: the about window is ${ew}x$eh at the middle $(((3840 - ew) / 2)),$(((2160 - eh) / 2)) (${aw}x$ah at $ax,$ay)" \
        [ "$aw $ah $ax $ay" = "$ew $eh $(((3840 - ew) / 2)) $(((2160 - eh) / 2))" ]
  png=$(shot "about-$name")
  check "$W: the greeting fills it ($(paper_share "$png" "${aw}x${ah}+${ax}+${ay}") % paper)" \
        [ "$(paper_share "$png" "${aw}x${ah}+${ax}+${ay}")" -ge 60 ]
  xdotool mousemove $((ax + aw / 2)) $((ay + ah / 2)) sleep 0.15 click 1
  e2e_wait_for not_viewable "$a"

  # A drag by the watch: the clock follows the pointer; the place is stored in screen pixels.
  e2e_drag "$((80 * s)) $((60 * s))" 37 21
  local px py ix iy
  read -r px py <<<"$(e2e_pos "$WIN")"
  read -r ix iy <<<"$(e2e_ini_pos "$DIR")"
  check "$W: a drag of 37,21 moves the clock to 47,31 ($px,$py)" [ "$px $py" = "47 31" ]
  check "$W: the settings file holds the screen place 47,31 ($ix,$iy)" [ "$ix $iy" = "47 31" ]
  reset_x

  # The next start opens at the stored place, the same screen pixels.
  e2e_start --size 3840x2160
  echo 'Xft.dpi: 192' | xrdb -merge
  e2e_launch "$DIR" "$@" && e2e_wait_for e2e_shows_time
  check "$W: restarted, it opens at 47,31 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "47 31" ]
  reset_x
}

# At 2x a 12-hour readout (en_US: " 12:59:59 PM ", 136 px) is widest for its factor.
READOUT='^ [0-9]{2}:[0-9]{2}:[0-9]{2} [AP]M $'
run_case xft 2 LC_ALL= LC_TIME=en_US.UTF-8
READOUT='^ [0-9]{2}:[0-9]{2}:[0-9]{2} $'
run_case gdk 3 GDK_SCALE=3 LC_ALL= LC_TIME=C

# --- a density beyond every screen (a huge Xft.dpi, a GDK_SCALE above what the
# pictures are drawn for): the factor is held to what lets the whole clock fit
# the 1024x768 screen, 2, and a value past the parser's range is capped, not
# dropped back to 1.
for asked in "Xft.dpi 1000001" "Xft.dpi 99999999999999999999" "Xft.dpi 720" "GDK_SCALE 8"; do
  read -r what value <<<"$asked"
  e2e_start --size 1024x768
  env=()
  if [ "$what" = GDK_SCALE ]; then env=(GDK_SCALE="$value"); else echo "Xft.dpi: $value" | xrdb -merge; fi
  DIR=$(e2e_app_dir "huge-$what-$value")
  if e2e_launch "$DIR" "${env[@]}"; then
    e2e_wait_for e2e_shows_time
    read -r x y w h <<<"$(geom "$WIN")"
    check "$what $value on 1024x768: the window is 372x594, twice the clock, which fits (${w}x$h at $x,$y)" \
          [ "$w $h" = "372 594" ]
    check "$what $value on 1024x768: the whole window is on the screen" [ $((x + w)) -le 1024 -a $((y + h)) -le 768 ]
  else
    fail "$what $value: the clock did not start"
  fi
  reset_x
done

# --- the message box: the settings file cannot be written (a folder stands in
# its place), so a drag shows the error box; at s times the density it is s
# times its size at the base density, centred, and OK is where s times the
# layout puts it.
box_case() {  # box_case S [ENV...]: sets BOX_W BOX_H; checks the box's place and OK
  local s=$1; shift
  BOX_W=0 BOX_H=0
  e2e_start --size 3840x2160
  [ "$s" -gt 1 ] && echo 'Xft.dpi: 192' | xrdb -merge
  local dir b= bx by bw bh
  dir=$(e2e_app_dir "box$s")
  mkdir "$dir/Zamtrel.ini"
  e2e_launch "$dir" "$@" || { fail "box (s=$s): the clock did not start"; reset_x; return; }
  e2e_wait_for e2e_shows_time
  e2e_drag "$((80 * s)) $((60 * s))" 40 30
  e2e_wait_for eval 'b=$(xdotool search --onlyvisible --name "^Velmora$" 2>/dev/null | head -1); [ -n "$b" ]'
  if [ -z "$b" ]; then fail "box (s=$s): no error box after the drag"; reset_x; return; fi
  sleep 0.3
  read -r bx by bw bh <<<"$(geom "$b")"
  check "box (s=$s): centred on the screen (${bw}x$bh at $bx,$by)" \
        [ $(( (2 * bx + bw - 3840) ** 2 <= 4 && (2 * by + bh - 2160) ** 2 <= 4 )) = 1 ]
  # OK: 75x23 at the base density, centred, 12 above the bottom edge.
  xdotool mousemove $((bx + bw / 2)) $((by + bh - 23 * s)) sleep 0.1 click 1
  check "box (s=$s): a click on OK at its place closes it" e2e_wait_for not_viewable "$b"
  reset_x
  BOX_W=$bw BOX_H=$bh
}
box_case 1; BW1=$BOX_W BH1=$BOX_H
box_case 2; BW2=$BOX_W BH2=$BOX_H
# The width follows the text, whose larger font is hinted on its own: within 4 %.
check "box: twice the density, twice the size (${BW1}x$BH1 -> ${BW2}x$BH2)" \
      [ "$BW1" -gt 0 -a $(( (BW2 - 2 * BW1) ** 2 * 625 <= BW2 * BW2 )) = 1 \
        -a $((BH2 - 2 * BH1)) -ge -4 -a $((BH2 - 2 * BH1)) -le 4 ]

e2e_finish
