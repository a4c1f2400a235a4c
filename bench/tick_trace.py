#!/usr/bin/env python3
"""Reads `perf script` output of raw_syscalls:sys_enter/sys_exit events
(CLOCK_MONOTONIC times) and reports, per process, its ticks: the wake-ups
from a wait (a poll, ppoll, select, pselect6, epoll_wait or clock_nanosleep
that slept at least 50 ms), how many system calls each wake-up costs, which
ones a typical tick makes, and how late the wake-ups fall after the whole or
half second of the wall clock (the lateness of a 2 Hz tick).

usage: tick_trace.py PERF_SCRIPT_OUTPUT OFFSET_NS NAME=PID...
  OFFSET_NS: CLOCK_REALTIME minus CLOCK_MONOTONIC, in nanoseconds
prints one line per NAME:
  name wake-ups calls_per_tick median_ms p99_ms max_ms most_calls_in_a_tick typical_ticks
typical_ticks: the two commonest sequences of calls between wake-ups, joined by '|'
"""
import re
import statistics
import sys

WAITS = {'poll', 'ppoll', 'select', 'pselect6', 'epoll_wait', 'epoll_pwait', 'epoll_pwait2', 'clock_nanosleep',
         'nanosleep'}
SLEPT_NS = 50_000_000
HALF_SECOND_NS = 500_000_000


def syscall_names():
    names = {}
    with open('/usr/include/x86_64-linux-gnu/asm/unistd_64.h') as f:
        for line in f:
            m = re.match(r'#define __NR_(\w+) (\d+)', line)
            if m:
                names[int(m.group(2))] = m.group(1)
    return names


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))]


def main():
    path, offset = sys.argv[1], int(sys.argv[2])
    wanted = dict(a.split('=') for a in sys.argv[3:])
    pids = {int(p): n for n, p in wanted.items()}
    names = syscall_names()
    line_re = re.compile(r'^\s*(\d+)\s+(\d+)\.(\d+):\s+raw_syscalls:sys_(enter|exit):\s+NR (\d+)')
    entered = {}                       # pid -> (nr, t) of the open system call
    calls = {p: [] for p in pids}      # pid -> [(t, name)] of every entered call
    wakes = {p: [] for p in pids}      # pid -> [t] of wake-ups from a wait
    with open(path) as f:
        for line in f:
            m = line_re.match(line)
            if not m:
                continue
            pid = int(m.group(1))
            if pid not in pids:
                continue
            t = int(m.group(2)) * 1_000_000_000 + int(m.group(3).ljust(9, '0')[:9])
            nr, name = int(m.group(5)), names.get(int(m.group(5)), m.group(5))
            if m.group(4) == 'enter':
                entered[pid] = (nr, t)
                calls[pid].append((t, name))
            else:
                start = entered.pop(pid, None)
                if start and start[0] == nr and name in WAITS and t - start[1] >= SLEPT_NS:
                    wakes[pid].append(t)
    for pid, name in sorted(pids.items(), key=lambda kv: list(wanted).index(kv[1])):
        w = wakes[pid]
        if len(w) < 2:
            print(f'{name} {len(w)} - - - - - -')
            continue
        late = [((t + offset) % HALF_SECOND_NS) / 1e6 for t in w]
        inside = [(t, c) for t, c in calls[pid] if w[0] < t <= w[-1]]
        per_tick = len(inside) / (len(w) - 1)
        ticks, most = {}, 0
        for a, b in zip(w, w[1:]):
            seq = [c for t, c in calls[pid] if a < t <= b]
            most = max(most, len(seq))
            ticks[','.join(seq)] = ticks.get(','.join(seq), 0) + 1
        typical = '|'.join(s for s, n in sorted(ticks.items(), key=lambda kv: -kv[1])[:2]) or '-'
        print(f'{name} {len(w)} {per_tick:.2f} {statistics.median(late):.3f} {percentile(late, 99):.3f} '
              f'{max(late):.3f} {most} {typical}')


if __name__ == '__main__':
    main()
