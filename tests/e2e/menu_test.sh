#!/bin/bash
# The clock's context menu and the about window, on the real binary under
# Xvfb, without a WM and under openbox: a right-click opens the grey menu at
# the pointer; keys and mouse choose its items; the laugh option is written
# and its check mark follows it; the about window shows the greeting centred
# on the screen, hides on a click and comes back at the same place; "Закрыть"
# ends the clock with status 0 and writes nothing; Escape and a click on the
# desktop choose nothing; the readout ticks while the menu is open; the Menu
# key's menu has its first item highlighted, and the about window it shows
# takes the focus and hides on Escape, Return or Space.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_menu.sh"

# The position lines are as the program writes them: the right-click's
# mouse-up on the picture stores the position, and that must leave them be.
SETTINGS='; the clock'"'"'s settings\r\n[Position]\r\nX=10\r\nY=10\r\n\r\n[Options]\r\nlaugh = 1\r\ncolour=red\r\n'

# reset_x: ends the clock and the servers of the previous round.
reset_x() { e2e_stop; e2e_reset; }

# fresh_clock NAME [SETTINGS]: a folder with the binary and a settings file
# ($SETTINGS unless given), the clock started there; sets DIR.
fresh_clock() {
  DIR=$(e2e_app_dir "$1")
  printf "${2:-$SETTINGS}" >"$DIR/Zamtrel.ini"
  cp "$DIR/Zamtrel.ini" "$DIR/settings.before"
  e2e_launch "$DIR" && e2e_wait_for e2e_shows_time
}

alive() { kill -0 "$APP_PID" 2>/dev/null && [ "$(ps -o stat= -p "$APP_PID" | cut -c1)" != Z ]; }

# The highlight's rows of the top level, measured once per server: ROW_TOP/ROW_BOT[0..2].
ROW_TOP=(); ROW_BOT=()
row_centre() { echo $((MX + MW / 2)) $((MY + (ROW_TOP[$1] + ROW_BOT[$1]) / 2)); }

# click_row I: a left click on row I of the open top level.
click_row() { local x y; read -r x y <<<"$(row_centre "$1")"; xdotool mousemove "$x" "$y" sleep 0.15 click 1; sleep 0.1; }

# --- the menu's look, its rows, Escape ------------------------------------
menu_look() {
  open_menu || { fail "$W: no menu window after a right-click on the dial"; return 1; }
  check "$W: the menu is override-redirect" grep -q 'Override Redirect State: yes' <<<"$(xwininfo -id "$MENU")"
  check "$W: the menu is typed a popup menu" grep -q _NET_WM_WINDOW_TYPE_POPUP_MENU <<<"$(xprop -id "$MENU" _NET_WM_WINDOW_TYPE)"
  check "$W: the menu's class" grep -q '"velmora-menu", "Velmora"' <<<"$(xprop -id "$MENU" WM_CLASS)"
  local stamp png face
  stamp=$(file_stamp "$DIR/Zamtrel.ini")
  png=$(shot "menu$WT")
  face=$(count_of "$png" "${MW}x${MH}+${MX}+${MY}" "$MENU_FACE")
  check "$W: mostly the grey face $MENU_FACE ($face of $((MW * MH)) pixels)" [ $((face * 2)) -gt $((MW * MH)) ]
  check "$W: nothing highlighted before a key" [ -z "$(navy_band "$png" "$MENU")" ]
  # Each Down highlights the next item: three bands of one height, in order, with a separator's gap between.
  local i band
  for i in 0 1 2 3; do
    xdotool key Down; sleep 0.25
    png=$(shot "menu$WT-down$i")
    band=$(navy_band "$png" "$MENU")
    if [ $i -lt 3 ]; then read -r ROW_TOP[$i] ROW_BOT[$i] <<<"$band"
    else check "$W: a fourth Down wraps to the first item ($band)" [ "$band" = "${ROW_TOP[0]} ${ROW_BOT[0]}" ]; fi
  done
  echo "   rows of $W: ${ROW_TOP[*]} / ${ROW_BOT[*]} in a menu of ${MW}x${MH}"
  local h=$((ROW_BOT[0] - ROW_TOP[0])) gap1=$((ROW_TOP[1] - ROW_BOT[0])) gap2=$((ROW_TOP[2] - ROW_BOT[1]))
  check "$W: three highlighted rows of one height ($h)" \
        [ "$h" -ge 12 -a $((ROW_BOT[1] - ROW_TOP[1])) = "$h" -a $((ROW_BOT[2] - ROW_TOP[2])) = "$h" ]
  check "$W: equal separator gaps between them ($gap1, $gap2)" [ "$gap1" -gt 0 -a "$gap1" = "$gap2" ]
  check "$W: the rows lie inside the window, edges alike (${ROW_TOP[0]}, $((MH - ROW_BOT[2])))" \
        [ "${ROW_TOP[0]}" -gt 0 -a "${ROW_TOP[0]}" = $((MH - ROW_BOT[2])) ]
  xdotool key Escape
  check "$W: Escape closes the menu" e2e_wait_for menu_count_is 0
  sleep 0.3
  check "$W: Escape leaves the clock running" alive
  check "$W: Escape writes nothing" [ "$(file_stamp "$DIR/Zamtrel.ini")" = "$stamp" ]
}

# --- where the menu opens ----------------------------------------------------
# Each row: the case, the clock's stored position, the right-clicked point in
# the clock's window (the dial or the readout). Near the screen's bottom-right
# corner the menu flips left and up and its submenu opens to the left.
PLACE_CASES="dial 10 10 75 95
dial-in-the-corner 880 600 75 95
readout 10 10 82 140
readout-in-the-corner 880 600 82 140"
menu_placement() {
  local name x y px py ex ey
  while read -r name x y px py; do
    fresh_clock "place$WT-$name" "[Position]\r\nX=$x\r\nY=$y\r\n" || { fail "$W, $name: no clock"; continue; }
    px=$((x + px)); py=$((y + py))
    if open_menu_at "$px" "$py"; then
      ex=$px; [ $((px + MW)) -le 1024 ] || ex=$((px - MW))
      ey=$py; [ $((py + MH)) -le 768 ] || ey=$((py - MH))
      check "$W, $name: a right-click at $px,$py opens the menu at $ex,$ey ($MX,$MY)" [ "$MX $MY" = "$ex $ey" ]
      check "$W, $name: the right-click leaves the clock where it was ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "$x $y" ]
      xdotool key Down sleep 0.1 key Right
      if e2e_wait_for menu_count_is 2; then
        read -r SX SY SW SH <<<"$(geom "$(menu_windows | tail -1)")"
        if [ $((MX + MW + SW)) -le 1024 ]; then
          check "$W, $name: the submenu opens to the right ($SX,$SY)" [ "$SX" -ge $((MX + MW - 6)) -a "$SX" -lt $((MX + MW)) -a "$SY" = "$MY" ]
        else
          check "$W, $name: the submenu opens to the left ($SX,$SY)" [ $((SX + SW)) -le $((MX + 6)) -a $((SX + SW)) -gt "$MX" -a "$SY" = "$MY" ]
        fi
      else fail "$W, $name: the submenu did not open"; fi
      close_menu
    else fail "$W, $name: no menu after a right-click at $px,$py"; fi
    e2e_stop
  done <<<"$PLACE_CASES"
}

# --- ticking and a click on the desktop -----------------------------------
menu_ticks_and_outside() {
  open_menu || { fail "$W: no menu to tick under"; return 1; }
  local r1 r2 stamp
  r1=$(e2e_readout "$WIN")
  check "$W: the readout ticks with the menu open (from '$r1')" e2e_ticks
  check "$W: the menu is still open after the ticks" menu_count_is 1
  stamp=$(file_stamp "$DIR/Zamtrel.ini")
  xdotool mousemove 900 700 sleep 0.15 click 1
  check "$W: a click on the desktop closes the menu" e2e_wait_for menu_count_is 0
  sleep 0.3
  check "$W: ... and chooses nothing: the clock runs" alive
  check "$W: ... and nothing is written" [ "$(file_stamp "$DIR/Zamtrel.ini")" = "$stamp" ]
  check "$W: ... and the about window did not show" not_viewable "$(about_window)"
}

# open_laugh_submenu HOW: opens "Настройка" ▸ by keys or mouse; sets SUB, SX SY SW SH.
open_laugh_submenu() {
  open_menu || return 1
  case "$1" in
    keys) xdotool key Down sleep 0.1 key Right ;;
    mouse) click_row 0 ;;
  esac
  e2e_wait_for menu_count_is 2 || return 1
  SUB=$(menu_windows | tail -1)
  read -r SX SY SW SH <<<"$(geom "$SUB")"
}

# --- the laugh option, by keys and by mouse ---------------------------------
# Each row: how the item is chosen, the value it writes.
LAUGH_CASES="keys 0
keys 1
mouse 0
mouse 1"
menu_laugh() {
  local how want had png band marks
  while read -r how want; do
    had=$((1 - want))
    open_laugh_submenu "$how" || { fail "$W, $how: the submenu did not open"; close_menu; continue; }
    [ "$how" = mouse ] && { xdotool mousemove $((SX + SW / 2)) $((SY + SH / 2)); sleep 0.25; }
    png=$(shot "sub$WT-$how$want")
    band=$(navy_band "$png" "$SUB")
    check "$W, $how: the laugh item is highlighted in the submenu ($band)" [ -n "$band" ]
    read -r t b <<<"$band"
    marks=$(white_count "$png" "20x$((b - t))+$((SX + 3))+$((SY + t))")
    if [ $had = 1 ]; then check "$W, $how: the check mark shows while laughing ($marks white pixels)" [ "$marks" -ge 10 ]
    else check "$W, $how: no check mark while silent ($marks white pixels)" [ "$marks" -eq 0 ]; fi
    case "$how" in
      keys) xdotool key Return ;;
      mouse) xdotool click 1 ;;
    esac
    check "$W, $how: choosing closes the menu" e2e_wait_for menu_count_is 0
    local want_file
    want_file=$(printf "$SETTINGS" | sed "s/^laugh = 1\r\$/laugh=$want\r/")
    check "$W, $how: the file now holds [Options] laugh=$want, the rest kept" \
          e2e_wait_for eval '[ "$(cat "$DIR/Zamtrel.ini")" = "$want_file" ]'
  done <<<"$LAUGH_CASES"
}

# --- the about window --------------------------------------------------------
check_about_shown() {  # check_about_shown WHAT: mapped, centred, off the taskbar, the greeting drawn
  local a
  a=$(about_window) || { fail "$W: $1: no about window"; return 1; }
  check "$W: $1: the about window is shown" e2e_wait_for viewable "$a"
  sleep 0.4
  local x y w h png root paper
  read -r x y w h <<<"$(geom "$a")"
  check "$W: $1: 215x192 at the screen's middle 404,288 ($w x $h at $x,$y)" [ "$x $y ${w}x$h" = "404 288 $ABOUT_SIZE" ]
  check "$W: $1: off the taskbar" grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$(xprop -id "$a" _NET_WM_STATE)"
  [ -n "$WM_FLAG" ] && check "$W: $1: undecorated" grep -q '= 0, 0, 0, 0' <<<"$(xprop -id "$a" _NET_FRAME_EXTENTS)"
  png=$(shot "about$WT-$2")
  root=$(count_of "$png" "${w}x${h}+${x}+${y}" 51,102,153)
  paper=$(paper_share "$png" "${w}x${h}+${x}+${y}")
  check "$W: $1: no desktop shows through ($root pixels)" [ "$root" -eq 0 ]
  check "$W: $1: mostly the greeting's paper ($paper %)" [ "$paper" -ge 60 ]
  ABOUT=$a
}

menu_about() {
  open_menu || { fail "$W: no menu for the about item"; return 1; }
  click_row 1
  check "$W: the mouse on \"О программе\" closes the menu" e2e_wait_for menu_count_is 0
  check_about_shown "first showing" 1 || return 1
  # Chosen again while shown: stays where it is.
  open_menu && xdotool key Down Down Return
  check_about_shown "chosen while shown" 2
  xdotool mousemove $((404 + 107)) $((288 + 96)) sleep 0.15 click 1
  check "$W: a click on the about window hides it" e2e_wait_for not_viewable "$ABOUT"
  sleep 0.3
  check "$W: the clock runs on with the about window hidden" alive
  check "$W: ... and its window stays shown" viewable "$WIN"
  open_menu && xdotool key Down Down Return
  check_about_shown "shown again" 3
}

# --- the menu and the about window from the keyboard ------------------------
# keys_menu: a click on the dial gives the clock the focus, the pointer goes
# elsewhere, then the Menu key; sets MENU and MX MY MW MH.
keys_menu() {
  local x y
  MENU=
  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 75)) $((y + 60)) sleep 0.15 click 1 sleep 0.3
  xdotool mousemove 900 700 sleep 0.2 key Menu
  e2e_wait_for menu_count_is 1 || return 1
  MENU=$(menu_windows | head -1)
  read -r MX MY MW MH <<<"$(geom "$MENU")"
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Opened by the Menu key, the first item is highlighted before any key, and
# Return on it opens the settings submenu; the about window chosen by keys
# takes the focus, and each of Escape, Return and Space hides it.
menu_keyboard() {
  local png band k
  keys_menu || { fail "$W: the Menu key opens no menu"; return 1; }
  sleep 0.2
  png=$(shot "keys$WT")
  band=$(navy_band "$png" "$MENU")
  check "$W: the Menu key's menu has its first item highlighted ($band, first row ${ROW_TOP[0]} ${ROW_BOT[0]})" \
        [ -n "$band" -a "$band" = "${ROW_TOP[0]} ${ROW_BOT[0]}" ]
  xdotool key Return
  check "$W: Return on it opens the settings submenu" e2e_wait_for menu_count_is 2
  close_menu
  for k in Escape Return space; do
    keys_menu || { fail "$W, $k: the Menu key opens no menu"; continue; }
    xdotool key Down sleep 0.1 key Return
    check "$W, $k: Down Return on the Menu key's menu shows the about window" e2e_wait_for viewable "$(about_window)"
    ABOUT=$(about_window)
    check "$W, $k: the about window has the keyboard focus" e2e_wait_for focused "$ABOUT"
    xdotool key "$k"
    check "$W: $k hides the about window" e2e_wait_for not_viewable "$ABOUT"
    sleep 0.2
    check "$W, $k: the clock runs on, still shown" [ "$(alive && echo y)" = y -a "$(map_state "$WIN")" = IsViewable ]
  done
}

# --- "Закрыть": status 0, the settings file untouched ------------------------
# Each row: the case, how the about window stands, how the item is chosen.
CLOSE_CASES="keys hidden keys
mouse-about shown mouse"
menu_close() {
  local name about how rc
  while read -r name about how; do
    fresh_clock "close$WT-$name" || { fail "$W, close by $name: no clock"; continue; }
    if [ "$about" = shown ]; then
      open_menu && xdotool key Down Down Return
      e2e_wait_for viewable "$(about_window)" || fail "$W, close by $name: the about window did not show"
    fi
    open_menu || { fail "$W, close by $name: no menu"; e2e_stop; continue; }
    case "$how" in
      keys) xdotool key Up sleep 0.1 key Return ;;  # Up from nothing lands on the last item
      mouse) click_row 2 ;;
    esac
    wait_exit; rc=$?
    check "$W: \"Закрыть\" by $how, about window $about: the clock exits with status 0 ($rc)" [ "$rc" = 0 ]
    if cmp -s "$DIR/Zamtrel.ini" "$DIR/settings.before"; then pass "$W: \"Закрыть\" by $how: the settings file is byte for byte as it was"
    else fail "$W: \"Закрыть\" by $how changed the settings file:"; diff <(od -c "$DIR/settings.before") <(od -c "$DIR/Zamtrel.ini") >&2; fi
  done <<<"$CLOSE_CASES"
}

for WM_FLAG in "" --wm; do
  W=${WM_FLAG:+under openbox}; W=${W:-without a WM}; WT=${WM_FLAG:+-wm}
  e2e_start $WM_FLAG
  if fresh_clock "menu$WT"; then
    menu_look && menu_ticks_and_outside
    menu_laugh
    menu_about
    close_menu
    menu_keyboard
    close_menu
    e2e_stop
  else fail "$W: the clock did not start"; fi
  menu_close
  menu_placement
  reset_x
done
e2e_finish
