# kwin_screenshot.py OUT.png X Y W H: KWin's own picture of an area of the
# screen (org.kde.KWin.ScreenShot2 on the session bus; the compositor needs
# KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1), written as an RGB PNG.
# KWin writes raw pixels (QImage ARGB32: B, G, R, A bytes) into a pipe we pass.
import os
import struct
import sys
import zlib

import dbus


def png(path, width, height, rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + row for row in rows)
    with open(path + '.tmp', 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw, 1)) + chunk(b'IEND', b''))
    os.replace(path + '.tmp', path)


def main():
    out = sys.argv[1]
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    shots = dbus.Interface(dbus.SessionBus().get_object('org.kde.KWin', '/org/kde/KWin/ScreenShot2'),
                           'org.kde.KWin.ScreenShot2')
    r, wr = os.pipe()
    meta = shots.CaptureArea(x, y, w, h, {'native-resolution': True}, dbus.types.UnixFd(wr))
    os.close(wr)
    chunks = []
    while True:
        b = os.read(r, 1 << 20)
        if not b:
            break
        chunks.append(b)
    data = b''.join(chunks)
    width, height, stride = int(meta['width']), int(meta['height']), int(meta['stride'])
    if len(data) < stride * height:
        sys.exit('kwin_screenshot: %d bytes, want %d' % (len(data), stride * height))
    rows = []
    for j in range(height):
        bgra = data[j * stride:j * stride + width * 4]
        rgb = bytearray(width * 3)
        rgb[0::3] = bgra[2::4]
        rgb[1::3] = bgra[1::4]
        rgb[2::3] = bgra[0::4]
        rows.append(bytes(rgb))
    png(out, width, height, rows)


main()
