#!/bin/bash
# The clock that only ticks maps no font library: its readout comes from the
# glyphs it carries, in the C, en_US (AM/PM) and de_DE locales. The menu's
# captions and the message box's text (a settings file that cannot be
# written) come from the menu's glyphs: neither maps a font library. A box
# whose path has a character the glyphs lack (Ω), and the Japanese menu
# (CJK is not pre-rendered), load the font stack, and it leaves the clock's
# memory map when they close; the clock ticks on. A locale whose readout has
# characters the glyphs lack (el_GR's "μμ") draws it through the font stack.
# Without the font libraries (their dlopen fails, as when they are not
# installed) the menu is drawn from its glyphs and nothing is said; the box
# with the Ω path has its text and OK in the X server's core fonts, and one
# line on stderr says why.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"
. "$(dirname "$0")/lib_sound.sh"
mkdir -p "$E2E_TMP/loc" 2>/dev/null
HIDE=$(e2e_helper hide_libs.so) || exit 1
HIDDEN=(LD_PRELOAD="$HIDE" HIDE_LIBS=libXft.so.2:libfontconfig.so.1:libfreetype.so.6)

FONT_LIBS='libXft|libfontconfig|libfreetype'
fonts_mapped() { grep -qE "$FONT_LIBS" "/proc/$APP_PID/maps"; }
no_fonts_mapped() { ! fonts_mapped; }
# dark_in PNG GEOMETRY: how many pixels of the crop are near black.
dark_in() {
  pixels "$1" "$2" | awk '{split($3, c, ","); if (c[1] < 64 && c[2] < 64 && c[3] < 64) n++} END {print n + 0}'
}
# ink_bands PNG GEOMETRY: the runs of rows of the crop that hold a near-black pixel, as "TOP-END" words.
ink_bands() {
  pixels "$1" "$2" | awk '{split($3, c, ","); if (c[1] < 64 && c[2] < 64 && c[3] < 64) ink[$2] = 1; if ($2 > h) h = $2}
    END {for (y = 0; y <= h + 1; y++) { if ((y in ink) && !on) { t = y; on = 1 } if (!(y in ink) && on) { printf "%d-%d ", t, y; on = 0 } }}'
}
# said_once WHAT: the clock's stderr has exactly one line on the font libraries, naming WHAT.
said_once() { [ "$(grep -c 'cannot load the font libraries' "$E2E_TMP/app.err")" -eq 1 ] && grep -q "$1" "$E2E_TMP/app.err"; }
# gone_within_5s: the font libraries leave the clock's memory map within 5 s.
gone_within_5s() { local i; for i in $(seq 50); do no_fonts_mapped && return 0; sleep 0.1; done; return 1; }
# error_box: a drag of the clock $WIN whose position cannot be stored (the
# settings file's name is a folder) shows the error box; sets BOX and BX BY BW BH.
error_box() {
  local x y
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 85)) $((y + 105)) sleep 0.1 mousedown 1 sleep 0.1 mousemove $((x + 105)) $((y + 120)) \
    sleep 0.1 mousemove $((x + 125)) $((y + 135)) sleep 0.1 mouseup 1
  BOX=
  e2e_wait_for eval 'BOX=$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null | head -1); [ -n "$BOX" ]' || return 1
  sleep 0.3
  read -r BX BY BW BH <<<"$(geom "$BOX")"
}
has_locale() { locale -a 2>/dev/null | grep -qi "^$1\.utf-\?8$"; }

e2e_start
for loc in C en_US de_DE; do
  [ "$loc" = C ] || has_locale "$loc" || { echo "skip $loc: locale not installed"; continue; }
  dir=$(e2e_app_dir "ticks-$loc")
  e2e_launch "$dir" LC_ALL="$loc.UTF-8" || { fail "$loc: the clock did not start"; continue; }
  sleep 1.2
  check "$loc: the clock ticks ('$(e2e_readout "$WIN")')" e2e_ticks
  check "$loc: no font library is mapped while the clock ticks" no_fonts_mapped
  if [ $loc = C ]; then
    shot plain >/dev/null
    check "the right-click opens the menu" open_menu
    check "the menu has drawn captions: dark pixels on its face" \
      [ "$(dark_in "$(shot menu)" "${MW}x${MH}+${MX}+${MY}")" -gt 20 ]
    check "the menu's captions come from its glyphs: no font library is mapped" no_fonts_mapped
    close_menu
    check "the clock ticks on after the menu" e2e_ticks
    check "no font library is mapped after the menu" no_fonts_mapped
  fi
  e2e_stop
done

# A drag whose position cannot be stored (the settings file's name is taken by
# a folder) shows the error box with the file's path: from the glyphs when
# they have every character (box), through the font stack, which nothing
# loaded before and which goes when the box closes, when the path has one
# they lack (box-Ω).
for name in box box-Ω; do
  dir=$(e2e_app_dir "$name")
  mkdir "$dir/Zamtrel.ini"
  if ! e2e_launch "$dir"; then fail "$name: the clock did not start"; continue; fi
  sleep 1.2
  check "$name: no font library is mapped before the box" no_fonts_mapped
  if error_box; then
    pass "$name: the drag that cannot be stored shows the error box"
    # The text's rows, right of the icon and above the button (both of which have dark pixels of their own).
    dark=$(dark_in "$(shot "$name")" "$((BW - 68))x46+$((BX + 56))+$((BY + 12))")
    check "$name: its text is drawn ($dark dark pixels)" [ "$dark" -gt 50 ]
    if [ "$name" = box ]; then
      check "$name: the text comes from the glyphs: no font library is mapped" no_fonts_mapped
    else
      check "$name: the path's Ω loaded the font stack" fonts_mapped
    fi
    xdotool key Return
    check "$name: the box closes" e2e_wait_for eval '[ -z "$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null)" ]'
    check "$name: the clock ticks on after the box" e2e_ticks
    check "$name: no font library is mapped within 5 s of the box" gone_within_5s
  else
    fail "$name: the drag that cannot be stored shows no box"
  fi
  e2e_stop
done

# The Japanese menu takes its CJK captions from the font stack, which goes
# when the menu closes; it is loaded again for the next one.
dir=$(e2e_app_dir menu-ja)
if e2e_launch "$dir" LANGUAGE= LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8; then
  sleep 1.2
  for round in first second; do
    if open_menu; then
      check "ja, $round menu: its captions are drawn" [ "$(dark_in "$(shot "menu-ja-$round")" "${MW}x${MH}+${MX}+${MY}")" -gt 20 ]
      check "ja, $round menu: it loaded the font stack" fonts_mapped
      close_menu
      check "ja, $round menu: no font library is mapped within 5 s of its closing" gone_within_5s
      check "ja, $round menu: the clock ticks on" e2e_ticks
    else
      fail "ja, $round menu: the right-click opens no menu"
    fi
  done
  e2e_stop
else
  fail "ja: the clock did not start"
fi

# The font libraries hidden: the menu's three captions (Cyrillic) are drawn
# from its glyphs, each a band of ink between the gutter and the arrow column,
# with nothing said; the error box whose path the glyphs do not cover has its
# text and OK in the server's core fonts, and one line says why.
dir=$(e2e_app_dir core-menu)
if e2e_launch "$dir" "${HIDDEN[@]}"; then
  sleep 1.2
  if open_menu; then
    bands=$(ink_bands "$(shot core-menu)" "$((MW - 42))x$((MH - 6))+$((MX + 20))+$((MY + 3))")
    check "core fonts: three captions in the menu of ${MW}x${MH} (ink rows: $bands)" [ "$(wc -w <<<"$bands")" -eq 3 ]
    check "core fonts: the captions make the menu wide" [ "$MW" -gt 100 ]
    close_menu
  else
    fail "core fonts: the right-click opens no menu"
  fi
  check "core fonts: the menu needs no font library: nothing said" [ "$(grep -c 'cannot load the font libraries' "$E2E_TMP/app.err")" -eq 0 ]
  check "core fonts: no font library is mapped" no_fonts_mapped
  check "core fonts: the clock ticks on" e2e_ticks
  e2e_stop
else
  fail "core fonts: the clock did not start"
fi
dir=$(e2e_app_dir core-box-Ω)
mkdir "$dir/Zamtrel.ini"
if e2e_launch "$dir" "${HIDDEN[@]}"; then
  sleep 1.2
  if error_box; then
    png=$(shot core-box)
    left=$(((BW - 75) / 2)) top=$((BH - 12 - 23))  # OK: 75 by 23, centred, 12 above the bottom
    text=$(dark_in "$png" "$((BW - 68))x46+$((BX + 56))+$((BY + 12))")
    ok=$(dark_in "$png" "65x13+$((BX + left + 5))+$((BY + top + 5))")  # inside its frames
    check "core fonts: the box's text is drawn ($text dark pixels)" [ "$text" -gt 50 ]
    check "core fonts: OK is drawn inside its button ($ok dark pixels)" [ "$ok" -gt 10 ]
    check "core fonts: the box's one line on stderr" said_once libXft
    xdotool key Return
    check "core fonts: the box closes" e2e_wait_for eval '[ -z "$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null)" ]'
  else
    fail "core fonts: the drag that cannot be stored shows no box"
  fi
  e2e_stop
else
  fail "core fonts: the clock did not start"
fi

# el_GR's designators are Greek ("μμ"): compiled here, the system's locales untouched.
if localedef -i el_GR -f UTF-8 "$E2E_TMP/loc/el_GR.UTF-8" >/dev/null 2>&1 || [ -d "$E2E_TMP/loc/el_GR.UTF-8" ]; then
  dir=$(e2e_app_dir ticks-el)
  if e2e_launch "$dir" LOCPATH="$E2E_TMP/loc" LC_ALL=el_GR.UTF-8; then
    check "el_GR: the readout carries a Greek designator" e2e_wait_for eval '[[ "$(e2e_readout "$WIN")" == *μ* ]]'
    check "el_GR: characters the glyphs lack come through the font stack" e2e_wait_for fonts_mapped
    check "el_GR: the clock ticks" e2e_ticks
    e2e_stop
  else
    fail "el_GR: the clock did not start"
  fi
else
  echo "skip el_GR: localedef could not build it"
fi
e2e_finish
