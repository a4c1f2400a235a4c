#!/bin/bash
# The clock that only ticks maps no font library: its readout comes from the
# glyphs it carries, in the C, en_US (AM/PM) and de_DE locales. The first
# right-click loads the font stack for the menu, whose captions are drawn,
# and the clock ticks on. A locale whose readout has characters the glyphs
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
