#!/bin/bash
# The laugh under Wine: at the top of an hour the clock plays the resource
# LAUGH through the system's PlaySound, captured by an ALSA file sink: its
# samples byte for byte, exactly once, and the clock ticks on; a double-click
# on the readout and one on the picture laugh once more each, holding the
# readout while they play.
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

# A double-click on the readout, then one on the picture: one laugh more
# each, the same samples, and the clock stays where it was.
cat "$want" "$want" "$want" >"$E2E_TMP/three.pcm"
pos0=$(e2e_pos "$WIN")
read -r x y <<<"$pos0"
n=1
for place in "the readout:$((x + W32_PIC_X + 70)) $((y + W32_PIC_Y + 135))" "the picture:$((x + 86)) $((y + 100))"; do
  n=$((n + 1))
  xdotool mousemove ${place#*:} sleep 0.2 click --repeat 2 --delay 100 1
  # PlaySound is synchronous: while it plays the clock handles nothing, so
  # the readout stands still.
  sleep 0.4
  w32_readout_shot "$E2E_TMP/held-a.png"; sleep 1.3; w32_readout_shot "$E2E_TMP/held-b.png"
  moved=$(compare -metric AE "$E2E_TMP/held-a.png" "$E2E_TMP/held-b.png" null: 2>&1 | cut -d' ' -f1)
  check "the laugh of a double-click on ${place%%:*} holds the readout ($moved pixels changed in 1.3 s)" [ "$moved" = 0 ]
  wait_size "$played" $((n * $(size_of "$want"))) 10
  sleep 2.8  # the rest of the laugh's four seconds, and a tick
  check "a double-click on ${place%%:*} plays one more laugh ($(size_of "$played") bytes played in all)" \
    [ "$(size_of "$played")" = $((n * $(size_of "$want"))) ]
done
check "each double-click's laugh is the resource's samples" cmp -s "$played" "$E2E_TMP/three.pcm"
check "the double-clicks leave the clock where it was ($pos0 -> $(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "$pos0" ]
w32_ticks "after the double-clicks' laughs"
w32_stop
e2e_finish
