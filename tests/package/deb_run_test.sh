#!/bin/bash
# The packaged program as a user runs it: out of a read-only copy of the
# package's tree, as an unprivileged user (uid 65534) whose home is a
# writable folder, under Xvfb. Nothing is made at start; a drag saves the
# place in the configuration folder ($XDG_CONFIG_HOME/velmora when that is
# absolute, else ~/.config/velmora), made for the user alone, with no error
# box; the next start opens there, and --reset-position at 10,10 this time.
SRC=${1:?usage: $0 SRC BUILD}
BUILD=${2:?usage: $0 SRC BUILD}
version=$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Version)
DEB=$BUILD/velmora_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
. "$SRC/tests/e2e/lib.sh" "$DEB"
[ -f "$DEB" ] || { fail "no package at $DEB (tools/build-deb $BUILD makes it)"; e2e_finish; }

NOBODY=65534
chmod 755 "$E2E_TMP"
R=$E2E_TMP/root
dpkg-deb -x "$DEB" "$R"
chmod -R a-w "$R"
BIN=$R/usr/bin
check "the unprivileged user cannot write the program's folder" \
  bash -c '! setpriv --reuid=$1 --regid=$1 --clear-groups test -w "$2"' _ $NOBODY "$BIN"

reset_x() { e2e_stop; e2e_reset; }
# launch HOME XDG [option]: the packaged clock as the unprivileged user, in a
# clean environment (e2e_launch puts the program last: sh puts the option after it).
launch() {
  local home=$1 xdg=$2
  e2e_launch "$BIN" -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$home" ${xdg:+XDG_CONFIG_HOME="$xdg"} \
    setpriv --reuid=$NOBODY --regid=$NOBODY --clear-groups sh -c "exec \"\$0\" ${3:-}"
}

# case name | window manager | XDG_CONFIG_HOME ("" unset; @ stands for the home) | where the file goes, below the home
while IFS='|' read -r name wm xdg where; do
  home=$E2E_TMP/home-$name
  mkdir -p "$home" && chown $NOBODY:$NOBODY "$home" && chmod 700 "$home"
  xdg=${xdg//@/$home}
  ini=$home/$where/Zamtrel.ini
  e2e_start $wm
  launch "$home" "$xdg" || { fail "$name: no window"; reset_x; continue; }
  check "$name: the clock runs as uid $NOBODY" [ "$(stat -c %u /proc/$APP_PID)" = $NOBODY ]
  check "$name: the program is the package's ($(readlink /proc/$APP_PID/exe))" [ "$(readlink /proc/$APP_PID/exe)" = "$BIN/velmora" ]
  check "$name: opens at 10,10 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "10 10" ]
  sleep 1
  # (fontconfig may keep its cache in ~/.cache: not the clock's business)
  made=$(find "$home" -mindepth 1 ! -path "$home/.cache" ! -path "$home/.cache/*")
  check "$name: no folder or file of the clock made by starting ($made)" [ -z "$made" ]
  e2e_drag "85 105" 40 30
  check "$name: no error box after the drag" bash -c "! xdotool search --onlyvisible --name '^Velmora\$' >/dev/null 2>&1"
  check "$name: the place is saved in $where" [ "$(cat "$ini" 2>/dev/null)" = "$(printf '[Position]\nX=50\nY=40')" ]
  check "$name: the file and its folder are the user's ($(stat -c '%u %a' "$ini" "$(dirname "$ini")" 2>/dev/null | tr '\n' ' '))" \
    [ "$(stat -c '%u %a' "$(dirname "$ini")" 2>/dev/null)" = "$NOBODY 700" -a "$(stat -c %u "$ini" 2>/dev/null)" = $NOBODY ]
  check "$name: nothing written beside the program" [ -z "$(find "$R" -newer "$DEB" -name 'Zamtrel*' -o -name '.Zamtrel*')" ]
  check "$name: no word on stderr ($(cat "$E2E_TMP/app.err"))" [ ! -s "$E2E_TMP/app.err" ]
  e2e_stop
  launch "$home" "$xdg" && sleep 0.3 && check "$name: the next start opens at 50,40 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "50 40" ]
  e2e_stop
  launch "$home" "$xdg" --reset-position && sleep 0.3 && \
    check "$name: --reset-position opens at 10,10 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "10 10" ]
  check "$name: --reset-position keeps the stored place" [ "$(cat "$ini" 2>/dev/null)" = "$(printf '[Position]\nX=50\nY=40')" ]
  reset_x
done <<EOT
home|||.config/velmora
xdg-absolute||@/cfg/deep|cfg/deep/velmora
xdg-relative||relative/cfg|.config/velmora
openbox|--wm||.config/velmora
EOT

# A home the user cannot write: the same error box as the portable build's,
# and the clock goes on where it was put.
home=$E2E_TMP/home-readonly
mkdir -p "$home" && chmod 755 "$home"
e2e_start
if launch "$home" ""; then
  e2e_drag "85 105" 40 30
  M=
  e2e_wait_for eval 'M=$(xdotool search --onlyvisible --name "^Velmora\$" 2>/dev/null | head -1); [ -n "$M" ]'
  check "read-only home: a drag shows the error box 'Velmora'" [ -n "$M" ]
  [ -n "$M" ] && xdotool key Return
  check "read-only home: nothing made" [ -z "$(ls -A "$home")" ]
  check "read-only home: the clock stays where it was put ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "50 40" ]
  check "read-only home: the clock still runs" kill -0 "$APP_PID"
else
  fail "read-only home: no window"
fi
reset_x
e2e_finish
