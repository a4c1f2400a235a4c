#!/bin/bash
# Where the executable's code lies: the functions of cmake/tick_functions.txt
# and those marked hot (the release of start-up's pages) all in .text.tick,
# the first code after the PLT, so a tick runs on the pages beside the PLT
# that every tick needs anyway; the list names functions the program still
# has; every symbol is bound at start (no lazy binding that would read the
# dynamic tables after start-up's pages are given back).
# $1 = source dir, $2 = build dir (velmora built). Needs readelf and nm (binutils) and python3.
set -u
SRC=$1
EXE=$2/velmora
FAILS=0
fail() { echo "FAIL: $*" >&2; FAILS=$((FAILS + 1)); }
for t in readelf nm; do command -v $t >/dev/null || { echo "code_placement_test: $t not found" >&2; exit 1; }; done
[ -x "$EXE" ] || { echo "code_placement_test: $EXE not built" >&2; exit 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# The executable sections in address order: name, start, end (hex without 0x).
readelf -SW "$EXE" | sed -n 's/^ *\[ *[0-9]*\] *//p' | awk '$1 ~ /^\./ && $7 ~ /X/ {print $1, $3, $5}' >"$TMP/code"
read -r _ tick_start tick_size <<<"$(grep '^\.text\.tick ' "$TMP/code")"
[ -n "${tick_start:-}" ] || fail "no .text.tick section in the executable"
first_after_plt=$(grep -v '^\.init \|^\.plt' "$TMP/code" | head -1 | cut -d' ' -f1)
[ "$first_after_plt" = .text.tick ] || fail "the first code after the PLT is $first_after_plt, not .text.tick ($(cut -d' ' -f1 "$TMP/code" | tr '\n' ' '))"

if [ -n "${tick_start:-}" ]; then
  nm --defined-only "$EXE" | awk '$2 ~ /^[tTwW]$/ {print $3, $1}' | sort -u >"$TMP/symbols"
  grep -v '^#' "$SRC/cmake/tick_functions.txt" | sort -u >"$TMP/listed"
  join "$TMP/listed" "$TMP/symbols" >"$TMP/found"
  listed=$(wc -l <"$TMP/listed"); found=$(cut -d' ' -f1 "$TMP/found" | sort -u | wc -l)
  [ "$listed" -gt 0 ] || fail "cmake/tick_functions.txt lists no function"
  # A list mostly of names the program no longer has is stale: tools/tick-functions writes it anew.
  [ $((found * 4)) -ge $((listed * 3)) ] || fail "only $found of the $listed tick functions are in the program: run tools/tick-functions"
  outside=$(python3 - "$tick_start" "$tick_size" "$TMP/found" <<'PY'
import sys
start, size = int(sys.argv[1], 16), int(sys.argv[2], 16)
print(" ".join(n for n, a in (l.split() for l in open(sys.argv[3])) if not start <= int(a, 16) < start + size))
PY
)
  [ -z "$outside" ] || fail "tick functions outside .text.tick: $outside"
  release=$(awk '$1 == "_ZN8platform5posix19releaseProgramPagesEv" {print $2}' "$TMP/symbols")
  [ -n "$release" ] && python3 -c "import sys; s, n, a = (int(x, 16) for x in sys.argv[1:]); sys.exit(not s <= a < s + n)" \
    "$tick_start" "$tick_size" "$release" || fail "releaseProgramPages (marked hot) is not in .text.tick"
fi

readelf -dW "$EXE" | grep -qE 'FLAGS.*(BIND_NOW|NOW)' || fail "the executable is not bound at start (-z now)"
readelf -hW "$EXE" | grep -q 'DYN (Position-Independent Executable' || fail "the executable is no longer position-independent"

[ $FAILS -eq 0 ] && echo "code placement: ok" || { echo "$FAILS check(s) failed" >&2; exit 1; }
