#!/bin/bash
# bench/profile_measure.sh BUILD [--before REV]: the settings writer tried
# from outside, in numbers:
#   kill -9 in the middle of writes: damaged files, keys lost, temporary copies
#     left by the kill and still there after the next write;
#   two writers in one folder at once: keys lost;
#   one write of a 100 MB file: time and peak memory of the writer;
#   another process holding the folder's lock: how long a write waits
#     before it fails, and that the file stays as it was;
#   as root: another user opening the temporary copies of a 0600 file.
# --before REV also builds the writer of an earlier revision and measures the
# 100 MB write with it, for comparison. Needs BUILD/bench/profile_writer
# (cmake --build BUILD --target profile_writer).
# KILL_ROUNDS (600), PAIR_ROUNDS (300), PEEK_WRITES (600) set the sizes.
set -u
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:?usage: $0 BUILD_DIR [--before REV]}" && pwd)
BEFORE=
[ "${2:-}" = --before ] && BEFORE=${3:?--before needs a revision}
KILL_ROUNDS=${KILL_ROUNDS:-600}
PAIR_ROUNDS=${PAIR_ROUNDS:-300}
PEEK_WRITES=${PEEK_WRITES:-600}

T=$(mktemp -d /tmp/profile-measure.XXXXXX)
trap 'rm -rf "$T"' EXIT
chmod 755 "$T"
W=$T/profile_writer
cp "$BUILD/bench/profile_writer" "$W" 2>/dev/null || { echo "no $BUILD/bench/profile_writer: build it first" >&2; exit 2; }

temporaries() { ls -A "$1" | grep -c '^\.Zamtrel\.ini\.'; }

# well_formed FILE PADDING: the padding line, the header, then only kN=N and probe=N lines.
well_formed() {
  awk -v pad="$2" 'NR == 1 { ok = length($0) == pad; next }
    NR == 2 { ok = ok && $0 == "[Position]"; next }
    { n = split($0, kv, "="); if (n != 2 || (kv[1] != "k" kv[2] && kv[1] != "probe")) ok = 0 }
    END { exit !(ok && NR >= 2) }' "$1"
}

kill_during_writes() {
  local d=$T/kill ini=$T/kill/Zamtrel.ini pad=1000002
  mkdir "$d"
  printf '; %s\n[Position]\n' "$(head -c 1000000 /dev/zero | tr '\0' x)" >"$ini"
  local next=0 damaged=0 lost=0 left=0 killed_mid=0 after_next=0 refused=0 r pid last have
  for r in $(seq 1 "$KILL_ROUNDS"); do
    "$W" --loop "$ini" Position k "$next" $((next + 1000000)) >"$T/out" &
    pid=$!
    sleep "0.0$(printf '%02d' $((RANDOM % 40)))"
    kill -9 $pid
    wait $pid 2>/dev/null
    last=$(tail -1 "$T/out")
    well_formed "$ini" $pad || damaged=$((damaged + 1))
    have=$(grep -c '^k' "$ini")
    [ -n "$last" ] && [ "$have" -lt $((last + 1)) ] && lost=$((lost + last + 1 - have))
    local n; n=$(temporaries "$d")
    left=$((left + n)); [ "$n" -gt 0 ] && killed_mid=$((killed_mid + 1))
    "$W" "$ini" Position probe "$r" || refused=$((refused + 1))
    after_next=$((after_next + $(temporaries "$d")))
    next=$have
  done
  echo "kill -9 during writes of a 1 MB file, $KILL_ROUNDS rounds: damaged files $damaged, keys lost $lost, refused writes $refused"
  echo "  temporary copies left by the kills $left (in $killed_mid rounds the kill fell inside a write), left after the next write $after_next"
}

two_writers() {
  local d=$T/pair ini=$T/pair/Zamtrel.ini lost=0 r have
  mkdir "$d"
  for r in $(seq 1 "$PAIR_ROUNDS"); do
    "$W" --loop "$ini" Position "a${r}_" 0 10 >/dev/null &
    "$W" --loop "$ini" Position "b${r}_" 0 10 >/dev/null &
    wait
    have=$(grep -c "^[ab]${r}_" "$ini")
    lost=$((lost + 20 - have))
  done
  echo "two writers at once in one folder, $PAIR_ROUNDS rounds of 2 x 10 keys: keys lost $lost, temporary copies left $(temporaries "$d")"
}

# big_write WRITER LABEL: one new key and one changed key in a 100 MB file.
big_write() {
  local d=$T/big-$2 ini=$T/big-$2/Zamtrel.ini
  mkdir "$d"
  truncate -s 100M "$ini"
  printf '\n[Position]\nX=7\n' >>"$ini"
  read -r s1 k1 <<<"$("$1" --measure "$ini" Position Y 8)"
  read -r s2 k2 <<<"$("$1" --measure "$ini" Position X 9)"
  echo "100 MB file, $2: a new key ${s1} s, peak ${k1} KiB; a changed key ${s2} s, peak ${k2} KiB; X now $(tail -c 20 "$ini" | tr '\n' ' ')"
  rm -rf "$d"
}

writer_of() {  # writer_of REV: the profile_writer built from REV's settings code
  local o=$T/rev
  mkdir -p "$o"
  git -C "$SRC" archive "$1" core platform/posix | tar -x -C "$o" || return 1
  local posix
  posix=$(ls "$o"/platform/posix/{profile_file,trusted_path,bounded_wait,posix_bounded_child,posix_profile_file,posix_trusted_path}.cpp 2>/dev/null)
  g++ -std=c++20 -O2 -pthread -I"$o" "$o/core/profile.cpp" $posix "$SRC/bench/profile_writer.cpp" -o "$T/writer-$1" || return 1
  echo "$T/writer-$1"
}

# held_lock: another process holds the folder's lock for 10 s; three writes tried meanwhile.
held_lock() {
  local d=$T/held ini=$T/held/Zamtrel.ini i out took=
  mkdir "$d"
  printf '[Position]\nX=1\n' >"$ini"
  /usr/bin/python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
fcntl.flock(fd, fcntl.LOCK_EX)
print("locked", flush=True)
time.sleep(10)' "$d" >"$T/held.ready" &
  local holder=$!
  for i in $(seq 1 100); do [ -s "$T/held.ready" ] && break; sleep 0.05; done
  for i in 1 2 3; do
    out=$("$W" --measure "$ini" Position X $((i + 1))) && out="$out (written!)"
    took="$took ${out%% *}"
  done
  kill $holder; wait $holder 2>/dev/null
  echo "a lock held by another process: writes failed after$took s; file now $(tr '\n' ' ' <"$ini"); after the release: $("$W" "$ini" Position X 9 && echo written) $(tr '\n' ' ' <"$ini")"
}

# peek_as_other_user WRITER LABEL
peek_as_other_user() {
  if [ "$(id -u)" != 0 ]; then echo "another user's view: needs root (skipped)"; return; fi
  local d=$T/peek-$2 ini=$T/peek-$2/Zamtrel.ini
  mkdir "$d"; chmod 1777 "$d"
  printf '; %s\n[Position]\n' "$(head -c 100000 /dev/zero | tr '\0' s)" >"$ini"
  chown 4242:4242 "$ini"; chmod 600 "$ini"
  setpriv --reuid=5555 --regid=5555 --clear-groups "$W" --peek "$d" 4 >"$T/peek.out" &
  local peeker=$!
  setpriv --reuid=4242 --regid=4242 --clear-groups "$1" --loop "$ini" Position k 0 "$PEEK_WRITES" >/dev/null
  wait $peeker
  echo "another user watching a 0600 file's folder during $PEEK_WRITES writes, $2: $(cat "$T/peek.out") temporary copies; file mode now $(stat -c %a "$ini")"
}

kill_during_writes
two_writers
big_write "$W" "this tree"
held_lock
peek_as_other_user "$W" "this tree"
if [ -n "$BEFORE" ]; then
  if old=$(writer_of "$BEFORE"); then
    big_write "$old" "revision $BEFORE"
    peek_as_other_user "$old" "revision $BEFORE"
  else
    echo "could not build the writer of $BEFORE"
  fi
fi
