#!/bin/bash
# The tick and the laugh of the real clock under Xvfb: at the top of a faked
# hour exactly one laugh, byte for byte the embedded sound, holds the readout
# for its four seconds and the readout then jumps to the time of that moment,
# played by a child that is gone after it (libasound never maps in the clock);
# a double-click on the readout laughs once more without moving the window;
# ticks fall on the wall clock's half seconds; and with no sound device the
# clock ticks through the hour and says nothing.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_sound.sh"

LAUGH_BYTES=44705  # U8 mono: one byte a frame
wav_data "$LAUGH_WAV" "$E2E_TMP/laugh.pcm" || fail "no data chunk in $LAUGH_WAV"

# launch_faked DIR CONF: the clock at 13:59:58 (faked from its start) playing through CONF;
# sets T0 (ns) to the real time its faked clock starts from.
launch_faked() {
  T0=$(date +%s%N)
  e2e_launch "$1" LD_PRELOAD="$FAKETIME_LIB" FAKETIME="@2026-12-22 13:59:58" ALSA_CONFIG_PATH="$2"
}

# readout_at SECONDS: the readout SECONDS after T0.
readout_at() { at_offset "$T0" "$1"; e2e_readout "$WIN"; }

# same_bytes FILE OFFSET: FILE from OFFSET on equals one laugh's PCM.
same_bytes() { tail -c +$(($2 + 1)) "$1" | head -c $LAUGH_BYTES | cmp -s - "$E2E_TMP/laugh.pcm"; }

[ -n "$FAKETIME_LIB" ] || { fail "libfaketime not found"; e2e_finish; }
e2e_start

# --- the top of the hour, then a double-click on the readout
raw="$E2E_TMP/all.raw"
sound_to_file "$E2E_TMP/asound.conf" "$raw"
dir=$(e2e_app_dir hour)
if launch_faked "$dir" "$E2E_TMP/asound.conf"; then
  before=$(readout_at 1.7)
  at_hour=$(readout_at 2.2)
  held=$(readout_at 5.8)
  after=$(readout_at 6.8)
  check "13:59:59 before the hour ('$before')" [ "$before" = " 13:59:59 " ]
  check "14:00:00 just after the hour ('$at_hour')" [ "$at_hour" = " 14:00:00 " ]
  check "the laugh holds the readout at 14:00:00 ('$held' at 14:00:03.8)" [ "$held" = " 14:00:00 " ]
  check "after the laugh the time of that moment ('$after' at 14:00:04.8)" \
    [ "$after" = " 14:00:04 " -o "$after" = " 14:00:05 " ]
  at_offset "$T0" 8  # 14:00:06
  check "one laugh of $LAUGH_BYTES bytes by 14:00:06 ($(size_of "$raw"))" [ "$(size_of "$raw")" = $LAUGH_BYTES ]
  check "the hour's laugh is the embedded sound byte for byte" same_bytes "$raw" 0
  check "the laugh played in a child, gone after it: libasound is not mapped in the clock" \
    eval '! grep -q libasound /proc/$APP_PID/maps'
  check "and no child is left ('$(cat /proc/$APP_PID/task/*/children)')" [ -z "$(cat /proc/$APP_PID/task/*/children)" ]

  pos0=$(e2e_pos "$WIN")
  read -r x y <<<"$pos0"
  xdotool mousemove $((x + 82)) $((y + 140)) click --repeat 2 --delay 100 1
  wait_size "$raw" $((2 * LAUGH_BYTES)) 10
  sleep 4.5  # the laugh's four seconds, and a tick
  xdotool mousemove_relative 60 40
  sleep 0.4
  check "a double-click on the readout plays one more laugh ($(size_of "$raw") bytes)" \
    [ "$(size_of "$raw")" = $((2 * LAUGH_BYTES)) ]
  check "the double-click's laugh is the embedded sound" same_bytes "$raw" $LAUGH_BYTES
  check "the double-click leaves the window where it was ($pos0 -> $(e2e_pos "$WIN"))" [ "$(e2e_pos "$WIN")" = "$pos0" ]
  check "the clock ticks again after the double-click's laugh" e2e_ticks
  e2e_stop
fi

# --- ticks on the half seconds of the real clock: the readout turns over just
# after each whole second (sampled every 20 ms for 3 s)
sound_none "$E2E_TMP/none.conf"
dir=$(e2e_app_dir align)
if e2e_launch "$dir" ALSA_CONFIG_PATH="$E2E_TMP/none.conf"; then
  sleep 1
  samples=()
  end=$(( $(date +%s%N) + 3000000000 ))
  while [ "$(date +%s%N)" -lt $end ]; do
    t_in=$(date +%s%N); text=$(e2e_readout "$WIN"); t_out=$(date +%s%N)
    samples+=("$t_in $t_out $text")
    sleep 0.02
  done
  changes=0 prev_in= prev_text=
  for s in "${samples[@]}"; do
    read -r t_in t_out text <<<"$s"
    if [ -n "$prev_text" ] && [ "$text" != "$prev_text" ]; then
      changes=$((changes + 1))
      # The change lies between the previous sample's start and this one's end;
      # the whole second it names must lie in that span, up to 60 ms late.
      sec=$((t_out / 1000000000))
      printf -v want '%(%H:%M:%S)T' "$sec"
      check "readout $text names the second just passed ($want)" [ "$text" = "$want" ]
      check "turned over within 60 ms of $want (seen $(( (t_out / 1000000) % 1000 )) ms after, last old $(( prev_in / 1000000 - sec * 1000 )) ms)" \
        [ $prev_in -le $((sec * 1000000000 + 60000000)) ]
    fi
    prev_in=$t_in prev_text=$text
  done
  check "one turn over a second for 3 s ($changes)" [ $changes -ge 2 -a $changes -le 4 ]
  e2e_stop
fi

# --- no sound device: ticks through the hour, silently
dir=$(e2e_app_dir mute)
if launch_faked "$dir" "$E2E_TMP/none.conf"; then
  r0=$(readout_at 2.3)
  r1=$(readout_at 3.3)
  r2=$(readout_at 4.3)
  check "no device: 14:00:00, :01, :02 each in its second ('$r0' '$r1' '$r2')" \
    [ "$r0|$r1|$r2" = " 14:00:00 | 14:00:01 | 14:00:02 " ]
  e2e_stop
  check "no device: nothing on stderr ($(head -c 200 "$E2E_TMP/app.err"))" [ ! -s "$E2E_TMP/app.err" ]
fi
e2e_finish
