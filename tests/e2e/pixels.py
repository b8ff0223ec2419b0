#!/usr/bin/env python3
"""Pixel questions about window captures (any picture ImageMagick reads), for the window tests.

As a module:  img = pixels.load("shot.png"); img.rgb(x, y) -> (r, g, b); img.luma(x, y) -> r + g + b
From the shell (boxes are inclusive):
  pixels.py at FILE X Y            -> "r g b"
  pixels.py size FILE              -> "w h"
  pixels.py find FILE X0 Y0 X1 Y1 R G B [TOL]  -> count of pixels of that colour in the box
  pixels.py diff A B               -> "count x0 y0 x1 y1" of the pixels that differ
  pixels.py diff_outside A B X0 Y0 X1 Y1 [X0 Y0 X1 Y1 ...]  -> differing pixels outside the boxes
  pixels.py changed A B X0 Y0 X1 Y1 TOL  -> count of pixels of the box where A and B differ by
      more than TOL in a channel
  pixels.py edges FILE X0 Y0 X1 Y1 R G B  -> "least lights": the least squared distance (up
      to 18, looked for 3 px away) from a light pixel of the box (channel mean over 160, not
      the colour) to a pixel of colour (R, G, B), and the count of light pixels
  pixels.py blend BASE SHOT X0 Y0 X1 Y1 R G B A TOL  -> count of pixels of the box where SHOT is
      not colour (R, G, B) of opacity A (0-255) laid over BASE as the library's alpha blender
      does, within TOL
"""
import subprocess
import sys


class Picture:
    def __init__(self, w, h, data):
        self.w, self.h, self.data = w, h, data

    def rgb(self, x, y):
        i = 3 * (y * self.w + x)
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def luma(self, x, y):
        r, g, b = self.rgb(x, y)
        return r + g + b


def load(path):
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
    return Picture(w, h, raw[pos:pos + 3 * w * h])


def box_pixels(x0, y0, x1, y1):
    return ((x, y) for y in range(y0, y1 + 1) for x in range(x0, x1 + 1))


def main(a):
    cmd = a[0]
    if cmd == "size":
        img = load(a[1])
        print(img.w, img.h)
    elif cmd == "at":
        print(*load(a[1]).rgb(int(a[2]), int(a[3])))
    elif cmd == "find":
        img = load(a[1])
        x0, y0, x1, y1, r, g, b = map(int, a[2:9])
        tol = int(a[9]) if len(a) > 9 else 0
        n = 0
        for x, y in box_pixels(x0, y0, x1, y1):
            p = img.rgb(x, y)
            if abs(p[0] - r) <= tol and abs(p[1] - g) <= tol and abs(p[2] - b) <= tol:
                n += 1
        print(n)
    elif cmd in ("diff", "diff_outside"):
        A, B = load(a[1]), load(a[2])
        boxes = [tuple(map(int, a[i:i + 4])) for i in range(3, len(a), 4)]
        n, bx = 0, [A.w, A.h, -1, -1]
        for y in range(A.h):
            for x in range(A.w):
                if A.rgb(x, y) != B.rgb(x, y):
                    if any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in boxes):
                        continue
                    n += 1
                    bx = [min(bx[0], x), min(bx[1], y), max(bx[2], x), max(bx[3], y)]
        print(n, *bx)
    elif cmd == "changed":
        A, B = load(a[1]), load(a[2])
        x0, y0, x1, y1, tol = map(int, a[3:8])
        print(sum(1 for x, y in box_pixels(x0, y0, x1, y1)
                  if max(abs(p - q) for p, q in zip(A.rgb(x, y), B.rgb(x, y))) > tol))
    elif cmd == "edges":
        img = load(a[1])
        x0, y0, x1, y1, r, g, b = map(int, a[2:9])
        ground, least, lights = (r, g, b), 18, 0
        near = sorted(((dx * dx + dy * dy, dx, dy) for dy in range(-3, 4) for dx in range(-3, 4)
                       if 0 < dx * dx + dy * dy < 18))
        for x, y in box_pixels(x0, y0, x1, y1):
            p = img.rgb(x, y)
            if p == ground or sum(p) <= 480:
                continue
            lights += 1
            for d, dx, dy in near:
                if d >= least:
                    break
                if 0 <= x + dx < img.w and 0 <= y + dy < img.h and img.rgb(x + dx, y + dy) == ground:
                    least = d
                    break
        print(least, lights)
    elif cmd == "blend":
        base, shot = load(a[1]), load(a[2])
        x0, y0, x1, y1, r, g, b, alpha, tol = map(int, a[3:12])
        n = alpha + 1 if alpha else 0
        bad = 0
        for x, y in box_pixels(x0, y0, x1, y1):
            want = [d + (s - d) * n // 256 for s, d in zip((r, g, b), base.rgb(x, y))]
            if max(abs(p - q) for p, q in zip(want, shot.rgb(x, y))) > tol:
                bad += 1
        print(bad)
    else:
        raise SystemExit("pixels.py: no question %r" % cmd)


if __name__ == "__main__":
    main(sys.argv[1:])
