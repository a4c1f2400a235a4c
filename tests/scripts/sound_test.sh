#!/bin/bash
# ALSA playback into a file sink, into a file sink on a FIFO that nobody reads
# (a sound system that hangs) and onto a missing card, and the clock under
# faketime and two locales: the Sound* and Clock* cases of x11_tests, which
# need no display. $1 source dir, $2 build dir.
set -u
build=$2
bin=$build/tests/x11_tests
[ -x "$bin" ] || { echo "sound_test: $bin not built"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# run NAME FILTER [VAR=VALUE...]: one x11_tests run whose cases must all pass, none skipped
run() {
    local name=$1 filter=$2
    shift 2
    # a sound that hangs must fail the run, not stall it
    if ! timeout -k 5 120 env "$@" "$bin" --gtest_filter="$filter" >"$tmp/$name.out" 2>"$tmp/$name.err" ||
        grep -q '^\[  SKIPPED \]' "$tmp/$name.out"; then
        echo "FAIL $name"; cat "$tmp/$name.out" "$tmp/$name.err"; failed=1; return 1
    fi
    grep -E '^\[  PASSED  \]|stand-in|^played|^a stuck' "$tmp/$name.out" | sed "s/^/$name: /"
}

cat >"$tmp/capture.conf" <<CONF
pcm.!default {
    type file
    slave.pcm { type null }
    file "$tmp/out.raw"
    format "raw"
}
CONF
run capture 'Sound.Captured*:Sound.NothingToPlay*' \
    ALSA_CONFIG_PATH="$tmp/capture.conf" VELMORA_SOUND_CAPTURE="$tmp/out.raw"
# A file sink on a FIFO that nobody reads: the picture of a sound server that hangs.
mkfifo "$tmp/stuck.fifo"
cat >"$tmp/stuck.conf" <<CONF
pcm.!default {
    type file
    slave.pcm { type null }
    file "$tmp/stuck.fifo"
    format "raw"
}
CONF
run stuck 'Sound.StuckSink*' ALSA_CONFIG_PATH="$tmp/stuck.conf" VELMORA_SOUND_FIFO="$tmp/stuck.fifo"
# Missing cards, by number and by name (libasound would print about the name).
# The whole process must stay silent on stderr, not only the play call.
for card in number:99 name:'"nonexistent"'; do
    name=nodevice-${card%%:*}
    echo "pcm.!default { type hw card ${card#*:} }" >"$tmp/$name.conf"
    if run "$name" 'Sound.NoDevice*' ALSA_CONFIG_PATH="$tmp/$name.conf" VELMORA_SOUND_NODEVICE=1 &&
        [ -s "$tmp/$name.err" ]; then
        echo "FAIL $name: wrote to stderr"; cat "$tmp/$name.err"; failed=1
    fi
done

if command -v faketime >/dev/null; then
    run faketime 'Clock.*:-Clock.TimeFormat*' TZ=UTC0 VELMORA_EXPECT_LOCAL_TIME='2026-12-22 13:59' \
        faketime '2026-12-22 13:59:58'
else
    echo "faketime not installed: faked clock not checked"
fi

# A locale of each clock; LC_ALL and LANG cleared so that LC_TIME decides.
for loc in en_US.UTF-8:1 de_DE.UTF-8:0 C:0; do
    name=${loc%:*} twelve=${loc##*:}
    if [ "$name" != C ] && ! locale -a | grep -qix "${name/UTF-8/utf8}"; then
        echo "locale $name not installed (tools/ensure-locales): not checked"; continue
    fi
    run "locale-$name" 'Clock.TimeFormatOfTheUsersLocale' LC_ALL= LANG= LC_TIME="$name" \
        VELMORA_EXPECT_TWELVE_HOUR="$twelve"
done
exit $failed
