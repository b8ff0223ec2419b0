#!/usr/bin/env python3
"""Pixel questions about window captures, for the window tests.

  pixels.py at FILE X Y            -> "r g b"
  pixels.py find FILE X0 Y0 X1 Y1 R G B [TOL]  -> count of pixels of that colour in the box
  pixels.py diff A B               -> "count x0 y0 x1 y1" of the pixels that differ
  pixels.py diff_outside A B X0 Y0 X1 Y1 [X0 Y0 X1 Y1 ...]  -> differing pixels outside the boxes
  pixels.py size FILE              -> "w h"
  pixels.py cursor FILE            -> the menu row (0..7) that holds the bullet, or -1
  pixels.py sig FILE               -> a digest of the menu's item texts (the bullet left out)
FILE is a PNG or an xwd dump (.xwd, read without ImageMagick: quicker on a busy machine).
"""
import hashlib
import struct
import subprocess
import sys


def load_xwd(path):
    # an xwd dump of a 24-bit screen: 32 bits a pixel, blue first when LSB-first
    with open(path, "rb") as f:
        raw = f.read()
    h = struct.unpack(">25I", raw[:100])
    header_size, w, ht, byte_order, bpp, bpl, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
    if bpp != 32:
        raise SystemExit("xwd: %d bits a pixel" % bpp)
    data = raw[header_size + 12 * ncolors:]
    out = bytearray(w * ht * 3)
    for y in range(ht):
        row = data[y * bpl:y * bpl + w * 4]
        o = y * w * 3
        if byte_order == 0:
            out[o:o + w * 3:3] = row[2::4]
            out[o + 1:o + w * 3:3] = row[1::4]
            out[o + 2:o + w * 3:3] = row[0::4]
        else:
            out[o:o + w * 3:3] = row[1::4]
            out[o + 1:o + w * 3:3] = row[2::4]
            out[o + 2:o + w * 3:3] = row[3::4]
    return w, ht, bytes(out)


def load(path):
    if path.endswith(".xwd"):
        return load_xwd(path)
    raw = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "ppm:-"],
                         capture_output=True, check=True).stdout
    # P6 header: magic, width, height, maxval, each ended by whitespace
    fields, pos = [], 0
    while len(fields) < 4:
        while raw[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not raw[pos:pos + 1].isspace():
            pos += 1
        fields.append(raw[start:pos])
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    return w, h, raw[pos:pos + w * h * 3]


def px(img, x, y):
    w, _, d = img
    i = (y * w + x) * 3
    return d[i], d[i + 1], d[i + 2]


def main(a):
    cmd = a[0]
    if cmd == "size":
        w, h, _ = load(a[1])
        print(w, h)
    elif cmd == "at":
        print(*px(load(a[1]), int(a[2]), int(a[3])))
    elif cmd == "find":
        img = load(a[1])
        x0, y0, x1, y1, r, g, b = map(int, a[2:9])
        tol = int(a[9]) if len(a) > 9 else 0
        n = 0
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                p = px(img, x, y)
                if abs(p[0] - r) <= tol and abs(p[1] - g) <= tol and abs(p[2] - b) <= tol:
                    n += 1
        print(n)
    elif cmd == "sig":
        w, _, d = load(a[1])
        m = hashlib.md5()
        for y in range(287, 457):
            m.update(d[(y * w + 356) * 3:(y * w + 616) * 3])
        print(m.hexdigest())
    elif cmd == "cursor":
        # the bullet (a yellow star) left of the menu items at 355, 285, rows 24 apart
        img = load(a[1])
        found = -1
        for row in range(8):
            n = 0
            for y in range(285 + 24 * row, 309 + 24 * row):
                for x in range(330, 353):
                    r, g, b = px(img, x, y)
                    n += abs(r - 255) <= 30 and abs(g - 220) <= 30 and abs(b - 80) <= 30
            if n > 5:
                found = row
                break
        print(found)
    elif cmd in ("diff", "diff_outside"):
        A, B = load(a[1]), load(a[2])
        boxes = [tuple(map(int, a[i:i + 4])) for i in range(3, len(a), 4)]
        w, h, _ = A
        n, bx = 0, [w, h, -1, -1]
        for y in range(h):
            for x in range(w):
                if px(A, x, y) != px(B, x, y):
                    if any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in boxes):
                        continue
                    n += 1
                    bx = [min(bx[0], x), min(bx[1], y), max(bx[2], x), max(bx[3], y)]
        print(n, *bx)


main(sys.argv[1:])
