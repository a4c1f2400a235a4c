#!/bin/bash
# Builds the libFuzzer targets of tests/fuzz straight from the sources and runs
# each for a bounded time; a crash, a sanitizer report or a build failure fails.
# $1 = source dir, $2 = build dir. Needs clang++ with libclang-rt (installed by the Makefile).
set -euo pipefail
SRC=$1
OUT=$2/fuzz
SECONDS_EACH=${FUZZ_SECONDS:-20}
CXX=${FUZZ_CXX:-clang++}
command -v "$CXX" >/dev/null || { echo "fuzz_test: $CXX not found" >&2; exit 1; }
mkdir -p "$OUT"
FLAGS=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I "$SRC")

build() {  # target, sources...
    local name=$1; shift
    "$CXX" "${FLAGS[@]}" "$SRC/tests/fuzz/$name.cpp" "$@" -o "$OUT/$name"
}
build profile_fuzz "$SRC/core/profile.cpp"  # text only: core needs no file layer to link
build int_parse_fuzz "$SRC/core/int_parse.cpp"
build form_stream_fuzz "$SRC/framework/form_binary.cpp" "$SRC/framework/form_stream_writer.cpp"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
status=0
for target in profile int_parse form_stream; do
    work=$OUT/$target.corpus           # new inputs go here; the seeds stay untouched
    mkdir -p "$work"
    echo "fuzz_test: $target for ${SECONDS_EACH}s"
    if ! (cd "$OUT" && "./${target}_fuzz" -max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 "$work" "$SRC/tests/fuzz/corpus/$target" \
            >"$OUT/$target.log" 2>&1); then
        echo "fuzz_test: $target failed; crash input in $OUT, log:" >&2
        tail -n 40 "$OUT/$target.log" >&2
        status=1
    else
        grep -E '^stat::number_of_executed_units' "$OUT/$target.log" || true
    fi
done
exit $status
