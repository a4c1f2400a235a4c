#!/bin/bash
# The laugh under Wine: at the top of an hour the clock plays the resource
# LAUGH through the system's PlaySound, captured by an ALSA file sink: its
# samples byte for byte, exactly once, and the clock ticks on.
#
# The hour is made by the time zone, not by faking the clock (Wine's own
# timers and waits run on the real one): a zone whose offset in minutes puts
# the next whole minute of the real clock at a local hour's top. Wine keeps
# offsets in whole minutes, so the test waits for that minute, at most one.
. "$(dirname "$0")/lib.sh"
. "$W32_SRC/tests/e2e/lib_sound.sh"

w32_start
dir=$(w32_app_dir hour)
# A home of its own: Wine's ALSA driver reads its .asoundrc; every play appends to the file.
home=$E2E_TMP/home
mkdir -p "$home"
played=$E2E_TMP/played.raw
cat >"$home/.asoundrc" <<CONF
pcm.!default { type file slave.pcm { type null } file "| cat >> $played" format "raw" }
ctl.!default { type hw card 0 }
CONF
: >"$played"
want=$E2E_TMP/laugh.pcm
wav_data "$LAUGH_WAV" "$want" || { echo "cannot read $LAUGH_WAV" >&2; exit 1; }

# At least four seconds before the minute: the clock is up and ticking by then.
while [ "$(date -u +%-S)" -gt 54 ]; do sleep 0.5; done
minute=$(date -u +%-M)
offset=$(( (60 - (minute + 1) % 60) % 60 ))
zone=$(printf 'VLM-5:%02d' "$offset")  # local = UTC + 5 h + offset: the next minute is hh:00
w32_launch "$dir" HOME="$home" TZ="$zone" || { fail "the clock did not appear"; e2e_finish; }
wait_size "$played" "$(size_of "$want")" 70
sleep 3  # a second laugh would have begun by now
check "the laugh at the top of the hour is the resource's $(size_of "$want") samples, once ($(size_of "$played") bytes played)" \
  cmp -s "$played" "$want"
w32_ticks "after the laugh"
w32_stop
e2e_finish
