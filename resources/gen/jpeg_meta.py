#!/usr/bin/env python3
"""Gives cjpeg's output the about picture's header: JFIF 1.02 at 96 dpi and,
after it, three metadata segments a decoder skips (a comment, a
quality record, a second comment).

usage: jpeg_meta.py IN.jpg OUT.jpg QUALITY
"""
import struct
import sys


def segment(marker, payload):
    return bytes((0xFF, marker)) + struct.pack(">H", len(payload) + 2) + payload


def main():
    src, dst, quality = sys.argv[1], sys.argv[2], int(sys.argv[3])
    data = open(src, "rb").read()
    if data[:4] != b"\xFF\xD8\xFF\xE0" or data[6:11] != b"JFIF\0":
        sys.exit("jpeg_meta.py: expected a JFIF file from cjpeg")
    app0_len = struct.unpack(">H", data[4:6])[0]
    rest = data[4 + app0_len:]
    # version 1.02, density in dots per inch, 96 x 96, no thumbnail
    jfif = b"JFIF\0" + struct.pack(">BBBHHBB", 1, 2, 1, 96, 96, 0, 0)
    meta = (segment(0xFE, "Привет! The greeting of the Velmora about window.".encode("utf-8"))
            # "Ducky" record: picture quality, as picture editors store it
            + segment(0xEC, b"Ducky" + struct.pack(">HHI", 1, 4, quality) + b"\0\0")
            + segment(0xFE, b"Drawn by resources/generate.sh"))
    with open(dst, "wb") as f:
        f.write(b"\xFF\xD8" + segment(0xE0, jfif) + meta + rest)


if __name__ == "__main__":
    main()
