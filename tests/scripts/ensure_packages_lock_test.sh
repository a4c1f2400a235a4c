#!/bin/bash
# tools/ensure-packages while another program holds dpkg's frontend lock:
# with a package to install it says once that it waits, calls apt-get only
# after the lock is released, and succeeds; past its bound it gives up with a
# message naming the lock, without calling apt-get; with nothing missing it
# neither waits nor calls apt. apt-get is a stand-in that records its calls
# (installing nothing); the lock is the real one, held for a few seconds.
# $1 = source dir, $2 = build dir. Run as root (make test is); needs python3.
set -u
SRC=$1
TMP=$(mktemp -d)
FAILS=0
fail() { echo "FAIL: $*" >&2; FAILS=$((FAILS + 1)); }
check() { local what=$1; shift; if "$@"; then echo "ok: $what"; else fail "$what"; fi; }
LOCK=/var/lib/dpkg/lock-frontend
HOLDER=
cleanup() {
  touch "$TMP/stop"
  [ -n "$HOLDER" ] && wait "$HOLDER" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT
[ "$(id -u)" -eq 0 ] || { fail "needs root, as make test runs it"; exit 1; }
[ -e "$LOCK" ] || { fail "$LOCK missing"; exit 1; }

# The stand-in apt-get: one line per call, its arguments and whether the
# holder had let go by then.
mkdir "$TMP/bin"
cat >"$TMP/bin/apt-get" <<EOF
#!/bin/bash
echo "\$* released=\$([ -e "$TMP/released" ] && echo yes || echo no)" >>"$TMP/apt.log"
EOF
chmod +x "$TMP/bin/apt-get"

# hold KIND TENTHS: holds the lock in the background, by flock or by fcntl
# (apt's kind), for TENTHS tenths of a second (or until $TMP/stop); marks
# $TMP/released just before letting go; returns once the lock is held. The
# sleeps do not inherit the lock.
hold() {
  rm -f "$TMP/held" "$TMP/released" "$TMP/stop"
  case $1 in
    flock) (
        exec 9<"$LOCK"
        flock -n 9 || exit 1
        touch "$TMP/held"
        for _ in $(seq 1 "$2"); do [ -e "$TMP/stop" ] && break; sleep 0.1 9<&-; done
        touch "$TMP/released"
      ) & ;;
    fcntl) python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
open(sys.argv[2] + "/held", "w").close()
for _ in range(int(sys.argv[3])):
    if os.path.exists(sys.argv[2] + "/stop"): break
    time.sleep(0.1)
open(sys.argv[2] + "/released", "w").close()' "$LOCK" "$TMP" "$2" & ;;
  esac
  HOLDER=$!
  for _ in $(seq 1 100); do [ -e "$TMP/held" ] && return 0; sleep 0.05; done
  return 1
}
release() { touch "$TMP/stop"; wait "$HOLDER" 2>/dev/null; HOLDER=; }
run() {  # run [VAR=value...] COMMAND...: with the stand-in apt-get first in PATH
  rm -f "$TMP/apt.log"
  env PATH="$TMP/bin:$PATH" "$@" >"$TMP/out" 2>"$TMP/err"
}
waiting_lines() { grep -c "^Waiting for .*$LOCK" "$TMP/out"; }
MISSING=velmora-no-such-package

# --- a missing package, the lock held by flock for about 5 s, and by fcntl,
# as apt holds it, for 2 s (which real apt calls elsewhere do not wait for)
# kind | tenths of a second
while IFS='|' read -r kind tenths; do
  if hold $kind $tenths; then
    run "$SRC/tools/ensure-packages" "$MISSING"; rc=$?
    check "$kind held: ensure-packages succeeds (rc $rc; $(cat "$TMP/err"))" [ $rc -eq 0 ]
    check "$kind held: it says once that it waits ($(cat "$TMP/out" | tr '\n' ' '))" [ "$(waiting_lines)" = 1 ]
    check "$kind held: apt-get update, then install of $MISSING ($(tr '\n' ' ' <"$TMP/apt.log" 2>/dev/null))" \
      bash -c 'grep -qE "(^| )update " <(sed -n 1p "$1") && grep -qE "(^| )install .*'"$MISSING"'" <(sed -n 2p "$1")' _ "$TMP/apt.log"
    check "$kind held: apt-get runs only after the lock is released" bash -c '! grep -q "released=no" "$1"' _ "$TMP/apt.log"
    timeout=$(sed -n 's/.*DPkg::Lock::Timeout=\([0-9]*\).*/\1/p' "$TMP/apt.log" | head -1)
    check "$kind held: apt itself waits for the dpkg lock within the bound (DPkg::Lock::Timeout=$timeout)" \
      bash -c '[ -n "$1" ] && [ "$1" -gt 0 ] && [ "$1" -le 300 ]' _ "$timeout"
    release
  else
    fail "$kind: could not take $LOCK"; release
  fi
done <<EOT
flock|50
fcntl|20
EOT

# --- the bound passes while the lock is held
if hold flock 300; then
  run ENSURE_PACKAGES_WAIT=1 "$SRC/tools/ensure-packages" "$MISSING"; rc=$?
  check "bound passes: ensure-packages fails (rc $rc)" [ $rc -ne 0 ]
  check "bound passes: a message names the lock and the bound ($(cat "$TMP/err"))" \
    bash -c 'grep -q "$1 is still held by another program after 1 s" "$2"' _ "$LOCK" "$TMP/err"
  check "bound passes: apt-get is not called" [ ! -e "$TMP/apt.log" ]
  check "bound passes: it said once that it waits" [ "$(waiting_lines)" = 1 ]
  release
else
  fail "could not take $LOCK"; release
fi

# --- nothing missing: no wait, no apt, even with the lock held
if hold flock 300; then
  run ENSURE_PACKAGES_WAIT=1 "$SRC/tools/ensure-packages" bash coreutils; rc=$?
  check "installed packages: ensure-packages succeeds (rc $rc; $(cat "$TMP/err"))" [ $rc -eq 0 ]
  check "installed packages: no word, no apt-get ($(cat "$TMP/out"))" [ ! -s "$TMP/out" -a ! -e "$TMP/apt.log" ]
  release
else
  fail "could not take $LOCK"; release
fi
check "the lock is free again" flock -n "$LOCK" true

[ $FAILS -eq 0 ] && echo "ensure_packages_lock_test: all passed" || echo "ensure_packages_lock_test: $FAILS failed" >&2
[ $FAILS -eq 0 ]
