#!/bin/bash
# The laugh on the native Wayland backend: a clock with the laugh on plays
# it once at the top of a faked hour, byte for byte the embedded sound,
# through ALSA's file sink (a private configuration: the system's may route
# the default device elsewhere), and ticks on after it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_sound.sh"
. "$(dirname "$0")/lib_wayland.sh"

LAUGH_BYTES=44705  # U8 mono: one byte a frame
wav_data "$LAUGH_WAV" "$E2E_TMP/laugh.pcm" || fail "no data chunk in $LAUGH_WAV"
[ -n "$FAKETIME_LIB" ] || { fail "libfaketime not found"; e2e_finish; }
wl_e2e_start

raw=$E2E_TMP/all.raw
sound_to_file "$E2E_TMP/asound.conf" "$raw"
dir=$(e2e_app_dir laugh)
wl_settings "$dir" 300 200 1
if wl_launch "$dir" LD_PRELOAD="$FAKETIME_LIB" FAKETIME="@2026-12-22 13:59:58" ALSA_CONFIG_PATH="$E2E_TMP/asound.conf"; then
  check "one laugh at the top of the hour" wait_size "$raw" $LAUGH_BYTES 10
  sleep 1
  check "of $LAUGH_BYTES bytes ($(size_of "$raw"))" [ "$(size_of "$raw")" = $LAUGH_BYTES ]
  check "the embedded sound byte for byte" cmp -s "$raw" "$E2E_TMP/laugh.pcm"
  check "played in a child: libasound is not mapped in the clock" eval '! grep -q libasound /proc/$APP_PID/maps'
  check "the watch still shows, exactly cut, after it: $(wl_shows_at 300 200)" wl_shows_at 300 200
  e2e_stop
fi

e2e_finish
