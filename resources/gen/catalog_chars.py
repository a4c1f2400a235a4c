#!/usr/bin/env python3
"""Writes every character the shipped catalogs hold, source texts and
translations, as one UTF-8 line: what the menu's and the message box's
pre-rendered glyphs must cover (readout_glyphs --chars).

usage: catalog_chars.py OUT.txt FILE.po...
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'po'))
import po2cpp  # noqa: E402  (the catalogs' one parser)


def main(out, paths):
    chars = set()
    for path in paths:
        for msgid, msgstr, _fuzzy, _line in po2cpp.parse(path):
            chars.update(c for c in msgid + msgstr if c >= ' ')
    with open(out, 'w', encoding='utf-8') as f:
        f.write(''.join(sorted(chars)))


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2:])
