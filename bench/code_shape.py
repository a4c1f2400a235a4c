#!/usr/bin/env python3
"""Lines per layer and backend, and the longest functions of the product code.
Usage: code_shape.py ROOT"""
import os, re, sys, statistics
root = sys.argv[1]
PRODUCT = ['core', 'framework', 'controls', 'app', 'platform']
def files():
    for top in PRODUCT:
        for d, _, fs in os.walk(os.path.join(root, top)):
            for f in fs:
                if f.endswith(('.cpp', '.h', '.c')):
                    yield os.path.join(d, f)
def group(path):
    rel = os.path.relpath(path, root).split(os.sep)
    if rel[0] == 'platform' and len(rel) > 2:
        return 'platform/' + rel[1] + ('/' + rel[2] if len(rel) > 3 else '')
    return rel[0] if rel[0] != 'platform' else 'platform (seam)'
def strip(text):
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    return text
lines, funcs = {}, []
for p in files():
    raw = open(p, encoding='utf-8', errors='replace').read()
    g = group(p)
    lines[g] = lines.get(g, 0) + raw.count('\n')
    t = strip(raw)
    # A function body: '{' after ')' (qualifiers allowed) at a depth that is not inside another body.
    depth, stack, i, body_depth = 0, [], 0, None
    for m in re.finditer(r'[{}]', t):
        if m.group(0) == '{':
            head = t[max(0, m.start() - 300):m.start()]
            is_fn = body_depth is None and re.search(r'\)\s*(const|override|final|noexcept|->\s*[\w:<>&*\s]+|\s)*$', head) \
                and not re.search(r'\b(if|for|while|switch|catch)\s*\([^;{}]*\)\s*$', head)
            if is_fn:
                name = re.search(r'([~\w:]+)\s*\([^;{}]*\)[^;{}()]*$', head)
                body_depth = depth
                stack.append((name.group(1) if name else '?', t.count('\n', 0, m.start()) + 1))
            depth += 1
        else:
            depth -= 1
            if body_depth is not None and depth == body_depth:
                n, start = stack.pop()
                end = t.count('\n', 0, m.start()) + 1
                funcs.append((end - start + 1, os.path.relpath(p, root), start, n))
                body_depth = None
print('lines per layer / backend')
for g in sorted(lines): print(f'  {lines[g]:6} {g}')
print(f'  {sum(lines.values()):6} total')
funcs.sort(reverse=True)
print(f'functions: {len(funcs)}, median {statistics.median(f[0] for f in funcs)} lines')
print('longest 15')
for n, p, s, name in funcs[:15]: print(f'  {n:4} {p}:{s} {name}')
