#!/bin/bash
# The clock window's shape under Xvfb, without a WM, under openbox and on a
# 16-bit screen: the server's bounding and input shapes are exactly the
# watch's non-key pixels at (5,5); the desktop shows through everything else
# inside the window's rectangle, which takes no input there; the shape
# travels with the window when it is dragged.
. "$(dirname "$0")/lib.sh"

SRC=$(cd "$(dirname "$0")/../.." && pwd)
BMP=$SRC/resources/watch.bmp
READBACK=$(e2e_helper shape_readback) || exit 1
SAMPLES=$("$READBACK" samples "$BMP") || { echo "cannot read $BMP" >&2; exit 1; }
PIC_X=5 PIC_Y=5
LABEL=(58 134 106 147)  # the readout covers the picture there

# Window pixels of the window's rectangle as "x y r g b" lines, from one root screenshot.
window_shot() {  # window_shot X Y OUT
  import -window root -crop "186x297+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
    sed -nE 's/^([0-9]+),([0-9]+): \(([0-9.]+),([0-9.]+),([0-9.]+).*/\1 \2 \3 \4 \5/p' >"$3"
}
pixel_of() { awk -v x="$2" -v y="$3" '$1 == x && $2 == y { printf "%d,%d,%d", $3, $4, $5; exit }' "$1"; }
near() {  # near "r,g,b" r g b: every channel within 8 (a 5-6-5 screen drops the low bits)
  local r g b
  IFS=, read -r r g b <<<"$1"
  [ -n "$r" ] && (( ${r#-} >= 0 && (r - $2) ** 2 <= 64 && (g - $3) ** 2 <= 64 && (b - $4) ** 2 <= 64 ))
}
in_label() { (( $1 >= LABEL[0] && $1 < LABEL[2] && $2 >= LABEL[1] && $2 < LABEL[3] )); }

# What the screen shows of the window at its present place.
check_screen() {  # check_screen WHAT
  local what=$1 x y shot=$E2E_TMP/shot.txt desk bad=0 n=0 kind px py r g b got
  read -r x y <<<"$(e2e_pos "$WIN")"
  desk=$(e2e_pixel 1010 750)  # the desktop far from the clock, as this screen stores it
  window_shot "$x" "$y" "$shot"
  # Outside the picture but inside the window, then the picture's own key-coloured pixels.
  for p in "0 0" "185 0" "0 296" "185 296" "3 150" "170 150" "90 2" "90 260" "159 100" \
           "$PIC_X $((PIC_Y + 239))" "$((PIC_X + 153)) $((PIC_Y + 239))" "$((PIC_X + 1)) $((PIC_Y + 1))"; do
    read -r px py <<<"$p"
    got=$(pixel_of "$shot" "$px" "$py"); n=$((n + 1))
    [ "$got" = "$desk" ] || { echo "  window $px,$py shows $got, not the desktop $desk" >&2; bad=$((bad + 1)); }
  done
  while read -r kind px py r g b; do
    px=$((px + PIC_X)); py=$((py + PIC_Y)); n=$((n + 1))
    got=$(pixel_of "$shot" "$px" "$py")
    if [ "$kind" = hole ]; then
      [ "$got" = "$desk" ] || { echo "  hole $px,$py shows $got" >&2; bad=$((bad + 1)); }
    elif ! in_label "$px" "$py"; then
      near "$got" "$r" "$g" "$b" || { echo "  watch $px,$py shows $got, not $r,$g,$b" >&2; bad=$((bad + 1)); }
    fi
  done <<<"$SAMPLES"
  check "$what: desktop around and through the watch, the watch inside ($n points)" [ $bad = 0 ]
}

check_shape() {  # check_shape WHAT [565]
  local out
  out=$("$READBACK" compare "$WIN" "$BMP" $PIC_X $PIC_Y ${2:-} 2>&1)
  check "$1: bounding and input shape = the watch's pixels at 5,5 (${out//$'\n'/; })" [ $? = 0 ]
}

# Input outside the watch goes to the desktop: the pointer is over the root there,
# and a press-drag there leaves the clock where it is.
check_input() {  # check_input WHAT WM
  local what=$1 wm=$2 x y x1 y1 root here
  read -r x y <<<"$(e2e_pos "$WIN")"
  root=$(printf %d "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')")
  for p in "2 2" "180 10" "170 150" "90 290" "$((PIC_X + 1)) $((PIC_Y + 238))"; do
    read -r px py <<<"$p"
    here=$(xdotool mousemove $((x + px)) $((y + py)) sleep 0.05 getmouselocation | sed -n 's/.*window:\([0-9]*\).*/\1/p')
    check "$what: pointer at window $px,$py is over the desktop (window:$here)" [ "$here" = "$root" ]
  done
  # The dial: over the clock (or, under a WM, over the frame that holds it).
  here=$(xdotool mousemove $((x + 90)) $((y + 100)) sleep 0.05 getmouselocation | sed -n 's/.*window:\([0-9]*\).*/\1/p')
  if [ -n "$wm" ]; then check "$what: pointer at the dial is over the clock's frame" [ "$here" != "$root" ]
  else check "$what: pointer at the dial is over the clock (window:$here)" [ "$here" = "$WIN" ]; fi
  xdotool mousemove $((x + 2)) $((y + 2)) sleep 0.1 mousedown 1 sleep 0.1 mousemove $((x + 22)) $((y + 17)) \
          sleep 0.1 mousemove $((x + 42)) $((y + 32)) sleep 0.1 mouseup 1
  sleep 0.3
  read -r x1 y1 <<<"$(e2e_pos "$WIN")"
  check "$what: a drag outside the watch leaves the clock at $x,$y (now $x1,$y1)" [ "$x1 $y1" = "$x $y" ]
}

for mode in "" "--wm" "--depth 16"; do
  name=${mode:-no WM}
  q=; [ "$mode" = "--depth 16" ] && q=565
  wm=; [ "$mode" = "--wm" ] && wm=1
  e2e_start $mode
  dir=$(e2e_app_dir "run${mode// /}")
  e2e_launch "$dir" || { fail "$name: the window did not map"; e2e_reset; continue; }
  e2e_wait_for e2e_shows_time
  check_shape "$name" $q
  check_screen "$name at 10,10"
  check_input "$name at 10,10" "$wm"
  # Drag by the dial; the shape is in window coordinates and must go along.
  read -r x0 y0 <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x0 + 85)) $((y0 + 105)) sleep 0.1 mousedown 1 sleep 0.1 mousemove $((x0 + 185)) $((y0 + 155)) \
          sleep 0.1 mousemove $((x0 + 285)) $((y0 + 205)) sleep 0.1 mouseup 1
  sleep 0.5
  read -r x1 y1 <<<"$(e2e_pos "$WIN")"
  check "$name: the dial drags the clock by (200, 100): $x0,$y0 -> $x1,$y1" [ "$((x1 - x0)) $((y1 - y0))" = "200 100" ]
  check_shape "$name after the drag" $q
  check_screen "$name after the drag"
  check_input "$name after the drag" "$wm"
  e2e_stop
  e2e_reset
done
e2e_finish
