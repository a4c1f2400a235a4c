#!/usr/bin/env python3
"""Link cycles in a cmake --graphviz file: pairs of targets each reachable from the other."""
import re, sys
names, g = {}, {}
for l in open(sys.argv[1]):
    m = re.match(r'\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]+)"', l)
    if m: names[m.group(1)] = m.group(2)
    m = re.match(r'\s*"(node\d+)"\s*->\s*"(node\d+)"', l)
    if m: g.setdefault(m.group(1), set()).add(m.group(2))
g = {names[a]: {names[b] for b in bs} for a, bs in g.items()}
def reach(a):
    seen, st = set(), [a]
    while st:
        for y in g.get(st.pop(), ()):
            if y not in seen: seen.add(y); st.append(y)
    return seen
cyc = sorted({(a, b) for a in g for b in reach(a) if a < b and a in reach(b)})
print('cycles:', cyc if cyc else 'none')
