#!/bin/bash
# The packaged program (its settings in ~/.config/velmora) beside another
# user of the machine (uid 5555), run as an unprivileged user (uid 65534):
#  - the other user holds the lock of the settings folder, which they may
#    open: a drag ends with the box "Velmora" after about a second, the
#    readout keeps ticking, the file stays as it was, and once the lock is
#    free the next drag is stored;
#  - ~/.config is writable by others and the other user planted a link at
#    ~/.config/velmora, to a folder of theirs or to a private folder of the
#    user: the clock neither reads nor writes through it, a drag shows the box,
#    and nothing is made, changed or removed where the link leads.
SRC=${1:?usage: $0 SRC BUILD}
BUILD=${2:?usage: $0 SRC BUILD}
version=$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Version)
DEB=$BUILD/velmora_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
. "$SRC/tests/e2e/lib.sh" "$DEB"
[ -f "$DEB" ] || { fail "no package at $DEB (tools/build-deb $BUILD makes it)"; e2e_finish; }

NOBODY=65534
OTHER=5555
AS_OTHER="setpriv --reuid=$OTHER --regid=$OTHER --clear-groups"
chmod 755 "$E2E_TMP"
R=$E2E_TMP/root
dpkg-deb -x "$DEB" "$R"
chmod -R a-w "$R"
BIN=$R/usr/bin

reset_x() { e2e_stop; e2e_reset; }
launch() {  # launch HOME: the packaged clock as the unprivileged user
  e2e_launch "$BIN" -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$1" \
    setpriv --reuid=$NOBODY --regid=$NOBODY --clear-groups
}
# box_within SECONDS: the error box "Velmora" shows within SECONDS; sets BOX_AFTER (ms since the call).
box_within() {
  local start=$(date +%s%N)
  e2e_wait_for --within "$1" box_up 2>/dev/null || return 1
  BOX_AFTER=$((($(date +%s%N) - start) / 1000000))
}
box_up() { xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1; }
no_box() { ! box_up; }
close_box() { sleep 0.2; xdotool key Return; e2e_wait_for no_box; }
listing() { LC_ALL=C ls -A "$1" | tr '\n' ' '; }
# user_home NAME: a home of the unprivileged user that others may enter.
user_home() {
  local h=$E2E_TMP/$1
  mkdir -p "$h" && chown $NOBODY:$NOBODY "$h" && chmod 755 "$h"
  echo "$h"
}

# --- another user holds the settings folder's lock
home=$(user_home home-locked)
folder=$home/.config/velmora
mkdir -p "$folder"
printf '[Position]\nX=100\nY=120\n' >"$folder/Zamtrel.ini"
chmod 755 "$home/.config" "$folder"; chmod 644 "$folder/Zamtrel.ini"
chown -R $NOBODY:$NOBODY "$home/.config"
cp "$folder/Zamtrel.ini" "$E2E_TMP/locked.before"
$AS_OTHER /usr/bin/python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
fcntl.flock(fd, fcntl.LOCK_EX)
print("locked", flush=True)
time.sleep(120)' "$folder" >"$E2E_TMP/holder.ready" &
holder=$!
e2e_wait_for test -s "$E2E_TMP/holder.ready"
check "another user's lock: uid $OTHER holds the folder's lock" [ -s "$E2E_TMP/holder.ready" ]
e2e_start
if launch "$home"; then
  check "another user's lock: opens at 100,120 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "100 120" ]
  e2e_drag "85 105" 40 30
  if box_within 10; then
    pass "another user's lock: a drag shows the box, ${BOX_AFTER} ms after the drag ended (e2e_drag waits 500 ms of it)"
    check "another user's lock: the readout ticks while the box shows" e2e_ticks
    close_box
  else
    fail "another user's lock: a drag shows no box within 10 s"
  fi
  check "another user's lock: the clock stays where it was put ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "140 150" ]
  check "another user's lock: the readout ticks" e2e_ticks
  check "another user's lock: the file is as it was" cmp -s "$folder/Zamtrel.ini" "$E2E_TMP/locked.before"
  check "another user's lock: nothing else in the folder ($(listing "$folder"))" [ "$(listing "$folder")" = "Zamtrel.ini " ]
  kill $holder; wait $holder 2>/dev/null
  e2e_drag "85 105" -20 10
  check "lock released: the next drag shows no box" no_box
  check "lock released: the place is stored ($(cat "$folder/Zamtrel.ini" | tr '\n' ' '))" \
    [ "$(cat "$folder/Zamtrel.ini")" = "$(printf '[Position]\nX=120\nY=160')" ]
  check "lock released: nothing else in the folder ($(listing "$folder"))" [ "$(listing "$folder")" = "Zamtrel.ini " ]
else
  fail "another user's lock: no window"
fi
kill $holder 2>/dev/null; wait $holder 2>/dev/null
reset_x

# --- a link planted at ~/.config/velmora by another user
theirs=$E2E_TMP/theirs
mkdir -p "$theirs" && chown $OTHER:$OTHER "$theirs" && chmod 777 "$theirs"
# case | where the link leads
while IFS='|' read -r name target; do
  home=$(user_home "home-$name")
  mkdir -m 777 "$home/.config" && chown $NOBODY:$NOBODY "$home/.config" && chmod 777 "$home/.config"
  private=$home/private
  mkdir -m 700 "$private"
  printf '[Position]\nX=300\nY=300\n' >"$private/Zamtrel.ini"
  printf 'mine' >"$private/.Zamtrel.ini.5.6"
  chown -R $NOBODY:$NOBODY "$private"
  (cd "$private" && ls -lA --time-style=full-iso) >"$E2E_TMP/$name.private.before"
  target=${target//@private/$private}
  target=${target//@theirs/$theirs}
  $AS_OTHER ln -s "$target" "$home/.config/velmora"
  e2e_start
  if launch "$home"; then
    check "$name: the link is not read, the clock opens at 10,10 ($(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "10 10" ]
    e2e_drag "85 105" 40 30
    if box_within 5; then pass "$name: a drag shows the box"; close_box
    else fail "$name: a drag shows no box"; fi
    check "$name: the readout ticks" e2e_ticks
    check "$name: the link is still the other user's link" [ -L "$home/.config/velmora" -a "$(stat -c %u "$home/.config/velmora")" = $OTHER ]
    check "$name: nothing made in the other user's folder ($(listing "$theirs"))" [ -z "$(ls -A "$theirs")" ]
    check "$name: the private folder as it was" \
      cmp -s <(cd "$private" && ls -lA --time-style=full-iso) "$E2E_TMP/$name.private.before"
    check "$name: the private file unchanged" [ "$(cat "$private/Zamtrel.ini")" = "$(printf '[Position]\nX=300\nY=300')" ]
  else
    fail "$name: no window"
  fi
  reset_x
done <<EOT
link-to-theirs|@theirs
link-to-private|@private
link-to-nothing-yet|@theirs/velmora
EOT
e2e_finish
