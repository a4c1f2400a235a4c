#!/bin/bash
# The clock that only ticks maps no font library: its readout comes from the
# glyphs it carries, in the C, en_US (AM/PM) and de_DE locales. The first
# right-click loads the font stack for the menu, whose captions are drawn,
# and the clock ticks on; so does the first message box (a settings file
# that cannot be written), without a right-click before it. A locale whose readout has characters the glyphs
# lack (el_GR's "μμ") draws it through the font stack.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"
. "$(dirname "$0")/lib_sound.sh"
mkdir -p "$E2E_TMP/loc" 2>/dev/null

FONT_LIBS='libXft|libfontconfig|libfreetype'
fonts_mapped() { grep -qE "$FONT_LIBS" "/proc/$APP_PID/maps"; }
no_fonts_mapped() { ! fonts_mapped; }
has_locale() { locale -a 2>/dev/null | grep -qi "^$1\.utf-\?8$"; }

e2e_start
for loc in C en_US de_DE; do
  [ "$loc" = C ] || has_locale "$loc" || { echo "skip $loc: locale not installed"; continue; }
  dir=$(e2e_app_dir "ticks-$loc")
  e2e_launch "$dir" LC_ALL="$loc.UTF-8" || { fail "$loc: the clock did not start"; continue; }
  sleep 1.2
  check "$loc: the clock ticks ('$(e2e_readout "$WIN")')" ticking
  check "$loc: no font library is mapped while the clock ticks" no_fonts_mapped
  if [ $loc = C ]; then
    shot plain >/dev/null
    check "the right-click opens the menu" open_menu
    check "the menu has drawn captions: dark pixels on its face" \
      [ "$(pixels "$(shot menu)" "${MW}x${MH}+${MX}+${MY}" | awk '{split($3, c, ","); if (c[1] < 64 && c[2] < 64 && c[3] < 64) n++} END {print n + 0}')" -gt 20 ]
    check "the menu loaded the font stack" fonts_mapped
    close_menu
    check "the clock ticks on after the menu" ticking
  fi
  e2e_stop
done

# A drag whose position cannot be stored (the settings file's name is taken by
# a folder) shows the error box: its text, drawn through the font stack, which
# nothing loaded before.
dir=$(e2e_app_dir box)
mkdir "$dir/Zamtrel.ini"
if e2e_launch "$dir"; then
  sleep 1.2
  check "box: no font library is mapped before the box" no_fonts_mapped
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 85)) $((y + 105)) sleep 0.1 mousedown 1 sleep 0.1 mousemove $((x + 105)) $((y + 120)) \
    sleep 0.1 mousemove $((x + 125)) $((y + 135)) sleep 0.1 mouseup 1
  BOX=
  wait_for eval 'BOX=$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null | head -1); [ -n "$BOX" ]'
  if [ -n "$BOX" ]; then
    pass "box: the drag that cannot be stored shows the error box"
    sleep 0.3
    read -r BX BY BW BH <<<"$(geom "$BOX")"
    # The text's rows, right of the icon and above the button (both of which have dark pixels of their own).
    dark=$(pixels "$(shot box)" "$((BW - 68))x46+$((BX + 56))+$((BY + 12))" |
      awk '{split($3, c, ","); if (c[1] < 64 && c[2] < 64 && c[3] < 64) n++} END {print n + 0}')
    check "box: its text is drawn ($dark dark pixels)" [ "$dark" -gt 50 ]
    check "box: the box loaded the font stack" fonts_mapped
    xdotool key Return
    check "box: the box closes" wait_for eval '[ -z "$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null)" ]'
    check "box: the clock ticks on after the box" ticking
  else
    fail "box: the drag that cannot be stored shows no box"
  fi
  e2e_stop
else
  fail "box: the clock did not start"
fi

# el_GR's designators are Greek ("μμ"): compiled here, the system's locales untouched.
if localedef -i el_GR -f UTF-8 "$E2E_TMP/loc/el_GR.UTF-8" >/dev/null 2>&1 || [ -d "$E2E_TMP/loc/el_GR.UTF-8" ]; then
  dir=$(e2e_app_dir ticks-el)
  if e2e_launch "$dir" LOCPATH="$E2E_TMP/loc" LC_ALL=el_GR.UTF-8; then
    sleep 1.2
    r=$(e2e_readout "$WIN")
    check "el_GR: the readout carries a Greek designator ('$r')" eval '[[ "$r" == *μ* ]]'
    check "el_GR: characters the glyphs lack come through the font stack" fonts_mapped
    check "el_GR: the clock ticks" ticking
    e2e_stop
  else
    fail "el_GR: the clock did not start"
  fi
else
  echo "skip el_GR: localedef could not build it"
fi
e2e_finish
