#!/bin/bash
# The clock on an 8-bit colour-mapped screen: the watch shows in its own
# colours (not black) with its exact shape, the readout is text on the
# label, the menu shows readable items and the highlight, and the about
# window shows the greeting's paper.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BMP=$SRC/resources/watch.bmp
READBACK=$(e2e_helper shape_readback) || exit 1
SAMPLES=$("$READBACK" samples "$BMP") || { echo "cannot read $BMP" >&2; exit 1; }
PIC_X=5 PIC_Y=5
LABEL=(58 134 106 147)  # the readout, in window coordinates

# within D R,G,B R,G,B: every channel within D.
within() {
  local a b i d
  IFS=, read -r -a a <<<"$2"; IFS=, read -r -a b <<<"$3"
  [ ${#a[@]} = 3 ] || return 1
  for i in 0 1 2; do d=$((a[i] - b[i])); [ ${d#-} -le "$1" ] || return 1; done
}
is_time() { [[ "$1" =~ ^\ [0-9]{2}:[0-9]{2}:[0-9]{2}\ $ ]]; }
in_label() { (( $1 >= LABEL[0] && $1 < LABEL[2] && $2 >= LABEL[1] && $2 < LABEL[3] )); }

e2e_start --depth 8
check "the screen is 8 bits deep" [ "$(xdpyinfo | awk '/depth of root window/ {print $5}')" = 8 ]
dir=$(e2e_app_dir run)
e2e_launch "$dir" || e2e_finish
e2e_wait_for e2e_shows_time
read -r x y <<<"$(e2e_pos "$WIN")"
png=$(shot watch)

# The watch: samples of the picture, each close to the picture's colour (236
# colours of a picture of thousands), none black where the picture is not.
n=0 bad=0 black=0
while read -r kind px py r g b; do
  [ "$kind" = ink ] || continue
  wx=$((px + PIC_X)) wy=$((py + PIC_Y))
  in_label "$wx" "$wy" && continue
  got=$(pixel_of "$png" $((x + wx)) $((y + wy)))
  n=$((n + 1))
  within 40 "$got" "$r,$g,$b" || { echo "  watch $wx,$wy shows $got, not $r,$g,$b" >&2; bad=$((bad + 1)); }
  [ "$got" = 0,0,0 ] && [ $((r + g + b)) -gt 60 ] && black=$((black + 1))
done <<<"$SAMPLES"
check "the watch in its colours at $n points ($bad off by more than 40, $black black)" [ $n -ge 20 -a $bad = 0 -a $black = 0 ]
out=$("$READBACK" compare "$WIN" "$BMP" $PIC_X $PIC_Y 565 2>&1)
check "the shape is exactly the watch's pixels (${out//$'\n'/; })" [ $? = 0 ]

# The readout: light digits on the dark label, glyphs and not boxes.
readout=$(e2e_readout "$WIN")
check "the readout names the time ('$readout')" is_time "$readout"
geo="$((LABEL[2] - LABEL[0]))x$((LABEL[3] - LABEL[1]))+$((x + LABEL[0]))+$((y + LABEL[1]))"
colours=$(pixels "$png" "$geo" | awk '{print $3}' | sort | uniq -c | sort -rn)
top=$(awk 'NR == 1 {print $1}' <<<"$colours")
total=$(awk '{n += $1} END {print n}' <<<"$colours")
kinds=$(wc -l <<<"$colours")
check "the readout is text on the label ($kinds colours, the background $top of $total pixels)" \
  [ "$kinds" -ge 2 -a $((top * 100)) -ge $((total * 50)) -a $((top * 100)) -le $((total * 95)) ]

# The menu: face with dark captions, a navy highlight with white text.
if open_menu; then
  xdotool key Down
  sleep 0.3
  png=$(shot menu)
  band=$(navy_band "$png" "$MENU")
  check "the first item is highlighted navy ($band)" [ -n "$band" ]
  t=0 b=0
  if [ -n "$band" ]; then
    read -r t b <<<"$band"
    white=$(white_count "$png" "$((MW - 10))x$((b - t))+$((MX + 5))+$((MY + t))")
    check "the highlighted caption is white text ($white pixels)" [ "$white" -ge 20 ]
  fi
  # Below the highlight: mostly face, some dark ink, no black boxes.
  rows=$(pixels "$png" "$((MW - 10))x$((MH - b - 4))+$((MX + 5))+$((MY + b + 2))" | awk -v f="$MENU_FACE" '
    {split($3, c, ","); split(f, g, ",")
     if ((c[1]-g[1])^2 <= 64 && (c[2]-g[2])^2 <= 64 && (c[3]-g[3])^2 <= 64) face++
     else if (c[1] + c[2] + c[3] < 200) ink++
     n++}
    END {printf "%d %d %d", face, ink, n}')
  read -r face ink total <<<"$rows"
  check "the other items: face with captions ($face face, $ink ink of $total)" \
    [ "$ink" -ge 30 -a $((face * 100)) -ge $((total * 70)) ]
  close_menu
else
  fail "no menu after a right-click on the dial"
fi

# The about window: the greeting's paper shows (its picture is quantised too).
if open_menu; then
  xdotool key Down Down Return
  ABOUT=
  e2e_wait_for about_window >/dev/null && ABOUT=$(about_window)
  if e2e_wait_for viewable "$ABOUT"; then
    sleep 0.3
    read -r ax ay aw ah <<<"$(geom "$ABOUT")"
    share=$(paper_share "$(shot about)" "${aw}x${ah}+${ax}+${ay}")
    check "the greeting's paper shows ($share % of the window)" [ "$share" -ge 40 ]
  else
    fail "the about window did not show"
  fi
else
  fail "no menu for the about item"
fi
e2e_stop
e2e_finish
