#!/usr/bin/env python3
"""Puts a picture file into a text form description: the value of the first
`Picture.Data = {` property becomes the picture class's name as a
length-prefixed string, a 32-bit little-endian byte count and the picture
file, written as uppercase hex, 64 digits a line, indented like the
property's own lines.

usage: put_picture.py DFM_FILE CLASSNAME PICTUREFILE
exit status 2 when the description has no Picture.Data block to fill.
"""
import re
import struct
import sys

DIGITS_PER_LINE = 64


def picture_value(classname, picture):
    name = classname.encode("ascii")
    if not 0 < len(name) < 256:
        sys.exit("put_picture.py: bad class name")
    return bytes((len(name),)) + name + struct.pack("<I", len(picture)) + picture


def hex_lines(blob, indent):
    text = blob.hex().upper()
    return [indent + text[i:i + DIGITS_PER_LINE] for i in range(0, len(text), DIGITS_PER_LINE)]


def replace_block(text, value):
    """text with the hex of the first Picture.Data block replaced, or None."""
    m = re.search(r"^([ \t]*)Picture\.Data = \{", text, re.M)
    if not m:
        return None
    end = text.find("}", m.end())
    if end < 0:
        sys.exit("put_picture.py: Picture.Data block is not closed")
    newline = "\r\n" if "\r\n" in text else "\n"
    indent = m.group(1) + "  "
    lines = hex_lines(value, indent)
    lines[-1] += "}"
    return text[:m.end()] + newline + newline.join(lines) + text[end + 1:]


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    path, classname, picture_path = sys.argv[1:]
    with open(path, "rb") as f:
        text = f.read().decode("latin-1")
    with open(picture_path, "rb") as f:
        value = picture_value(classname, f.read())
    out = replace_block(text, value)
    if out is None:
        print(f"put_picture.py: {path} has no Picture.Data block; left as it is", file=sys.stderr)
        sys.exit(2)
    if out != text:
        with open(path, "wb") as f:
            f.write(out.encode("latin-1"))


if __name__ == "__main__":
    main()
