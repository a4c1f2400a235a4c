#!/bin/bash
# A sound system that hangs holds the clock at the top of the hour for the
# laugh's length and a second, not for ever, whatever the sound library does:
# blocks (ALSA's file sink on a FIFO that nobody reads) or never returns while
# its memory grows (ALSA_CONFIG_PATH=/dev/zero: libasound parses zeros for
# ever). The laugh plays in a child of the clock, ended at that bound: the
# readout then ticks, no child is left, libasound never maps into the clock
# and the clock's memory stays flat; a double-click tries again, bounded
# alike. A display lost during the stuck laugh ends the clock at once with its
# one line, and its child with it. A sink whose reader has gone (a pipe to a
# program that ended) does not end the clock either.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/lib_sound.sh"

[ -n "$FAKETIME_LIB" ] || { fail "libfaketime not found"; e2e_finish; }
mkfifo "$E2E_TMP/sink.fifo"
cat >"$E2E_TMP/stuck.conf" <<CONF
pcm.!default { type file slave.pcm { type null } file "$E2E_TMP/sink.fifo" format "raw" }
CONF

cat >"$E2E_TMP/gone.conf" <<CONF
pcm.!default { type file slave.pcm { type null } file "| true" format "raw" }
CONF

# launch_faked DIR [CONF]: the clock at 13:59:58 (faked from its start), playing
# into the FIFO (or through CONF); T0 in ns.
launch_faked() {
  T0=$(date +%s%N)
  e2e_launch "$1" LD_PRELOAD="$FAKETIME_LIB" FAKETIME="@2026-12-22 13:59:58" \
    ALSA_CONFIG_PATH="${2:-$E2E_TMP/stuck.conf}"
}
readout_at() { at_offset "$T0" "$1"; e2e_readout "$WIN"; }
later_than() { [[ "$1" > " 14:00:04 " ]] && [[ "$1" < " 14:01:00 " ]]; }

# children: the clock's children (the laugh's player while one plays).
children() { cat /proc/"$APP_PID"/task/*/children 2>/dev/null | xargs; }
# all_gone PID...: none of them is a process any more (killed and collected).
all_gone() { local p; for p in "$@"; do [ ! -e "/proc/$p" ] || return 1; done; }
rss_kb() { awk '/^VmRSS/ {print $2}' "/proc/$APP_PID/status"; }
private_kb() { awk '$1 ~ /^Private_(Clean|Dirty):$/ {n += $2} END {print n}' "/proc/$APP_PID/smaps_rollup"; }
no_libasound() { ! grep -q libasound "/proc/$APP_PID/maps"; }
# flat BEFORE AFTER: grown by less than 4 MiB (a library looping in the clock grows tens of MiB a second).
flat() { [ $(($2 - $1)) -lt 4096 ]; }

# stuck_laugh NAME CONF: the hour's laugh and a double-click's into a sound
# system that hangs as CONF has it; the clock's memory over 12 s after the first.
stuck_laugh() {
  local name=$1 dir at_hour held after player rss0 priv0 again x y
  dir=$(e2e_app_dir "$name")
  launch_faked "$dir" "$2" || return
  at_hour=$(readout_at 2.3)
  player=$(children)
  held=$(readout_at 5.6)
  after=$(readout_at 9.5)  # 14:00:07.5: the laugh's 4.05 s and the second's grace are over by 14:00:05.1
  check "$name: 14:00:00 at the hour ('$at_hour')" [ "$at_hour" = " 14:00:00 " ]
  check "$name: the laugh plays in a child of the clock ('$player')" [ -n "$player" ]
  check "$name: the stuck laugh holds the readout for the laugh's length ('$held' at 14:00:03.6)" [ "$held" = " 14:00:00 " ]
  check "$name: the clock goes on after the laugh's length and a second ('$after' at 14:00:07.5)" later_than "$after"
  check "$name: the stuck laugh's child is gone after its bound (was '$player', now '$(children)')" \
    all_gone $player
  check "$name: the readout ticks after the stuck laugh" e2e_ticks
  check "$name: libasound is not mapped in the clock" no_libasound
  rss0=$(rss_kb) priv0=$(private_kb)

  read -r x y <<<"$(e2e_pos "$WIN")"
  xdotool mousemove $((x + 82)) $((y + 140)) click --repeat 2 --delay 100 1
  sleep 1
  again=$(children)
  check "$name: a double-click tries the laugh again in a child ('$again')" [ -n "$again" ]
  sleep 5.5  # the laugh's 4.05 s and the second's grace
  check "$name: that child is gone after its bound too ('$(children)')" all_gone $again
  check "$name: the readout ticks after it" e2e_ticks
  at_offset "$T0" 21.5
  check "$name: the clock's memory stays flat for 12 s (VmRSS $rss0 -> $(rss_kb) KiB, private $priv0 -> $(private_kb) KiB)" \
    eval 'flat $rss0 $(rss_kb) && flat $priv0 $(private_kb)'
  check "$name: no child is left ('$(children)')" [ -z "$(children)" ]
  check "$name: libasound is still not mapped in the clock" no_libasound
  check "$name: the clock still runs" kill -0 "$APP_PID"
  e2e_stop
}

e2e_start
stuck_laugh blocked "$E2E_TMP/stuck.conf"
stuck_laugh looping /dev/zero

# A pipe whose reader has ended: the writes fail (they used to raise SIGPIPE and end the clock).
dir=$(e2e_app_dir gone)
if launch_faked "$dir" "$E2E_TMP/gone.conf"; then
  at_offset "$T0" 7.5
  check "a sink whose reader is gone leaves the clock running" kill -0 "$APP_PID"
  check "and ticking" e2e_ticks
  e2e_stop
fi
e2e_reset

# The display goes away 0.8 s into the stuck laugh; without watching the
# connection the clock would notice only at 14:00:05.1.
e2e_start
dir=$(e2e_app_dir lost)
if launch_faked "$dir"; then
  at_hour=$(readout_at 2.3)
  player=$(children)
  check "14:00:00 at the hour ('$at_hour')" [ "$at_hour" = " 14:00:00 " ]
  at_offset "$T0" 2.8
  xserver_stop
  gone=
  e2e_wait_for --within 1.5 e2e_gone "$APP_PID" && gone=1
  check "the display lost during the stuck laugh ends the clock at once" [ -n "$gone" ]
  if [ -n "$gone" ]; then
    wait "$APP_PID"; rc=$?
    check "display gone: exit status 1 (got $rc)" [ "$rc" = 1 ]
    check "display gone: one line ($(cat "$E2E_TMP/app.err"))" [ "$(wc -l <"$E2E_TMP/app.err")" = 1 ]
    check "display gone: the stuck laugh's child ('$player') ended with the clock" eval '[ -n "$player" ] && all_gone $player'
  fi
fi
e2e_finish
