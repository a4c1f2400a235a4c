# Sound and clock helpers of the end-to-end tests: ALSA configurations that
# append every play to a file or have no device at all, the PCM of a WAVE
# file, the faked clock and whether the readout ticks. Source after lib.sh.

FAKETIME_LIB=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
LAUGH_WAV="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/resources/laugh.wav"

# sound_to_file CONF RAW: every open of the default PCM appends to RAW.
sound_to_file() {
  cat >"$1" <<CONF
pcm.!default { type file slave.pcm { type null } file "| cat >> $2" format "raw" }
CONF
}

# sound_none CONF: a default PCM on a card that does not exist.
sound_none() { echo 'pcm.!default { type hw card 99 }' >"$1"; }

# le32 FILE OFFSET: the little-endian 32-bit value at OFFSET.
le32() { od -An -tu4 -j "$2" -N4 --endian=little "$1" | tr -d ' '; }

# wav_data WAV OUT: the bytes of WAV's data chunk, found by walking the chunks.
wav_data() {
  local at=12 total id size
  total=$(stat -c %s "$1")
  while [ $((at + 8)) -le "$total" ]; do
    id=$(dd if="$1" bs=1 skip=$at count=4 status=none)
    size=$(le32 "$1" $((at + 4)))
    if [ "$id" = data ]; then
      tail -c +$((at + 9)) "$1" | head -c "$size" >"$2"
      return 0
    fi
    at=$((at + 8 + size + size % 2))
  done
  return 1
}

# size_of FILE: its size in bytes, 0 when it does not exist.
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }

# wait_size FILE BYTES SECONDS: waits until FILE holds at least BYTES.
wait_size() { local file=$1 bytes=$2; e2e_wait_for --within "$3" eval '[ "$(size_of "$file")" -ge "$bytes" ]'; }

# at_offset T0NS SECONDS: sleeps until SECONDS (decimal) after the nanosecond time T0NS.
at_offset() {
  local now ns
  now=$(date +%s%N)
  ns=$(awk -v s="$2" 'BEGIN { printf "%.0f", s * 1e9 }')
  ns=$(($1 + ns - now))
  [ $ns -gt 0 ] && sleep "$(awk -v n=$ns 'BEGIN { printf "%.3f", n / 1e9 }')"
  return 0
}

