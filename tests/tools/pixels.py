#!/usr/bin/env python3
"""Pixel checks of screen captures for the window tests (PNG read through ImageMagick).
  pixels.py diff A.png B.png X0 Y0 X1 Y1 TOL
      pixels of the box (inclusive) where A and B differ by more than TOL in a channel
  pixels.py blend BASE.png SHOT.png X0 Y0 X1 Y1 R G B A TOL
      pixels of the box where SHOT is not colour (R, G, B) of opacity A (0-255) laid
      over BASE as the library's alpha blender does, within TOL
Prints the count."""
import subprocess
import sys


def load(path):
    data = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "ppm:-"], check=True,
                          stdout=subprocess.PIPE).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255"
    w, h = int(fields[1]), int(fields[2])
    return w, data[pos + 1:]


def pixel(img, x, y):
    w, px = img
    i = (y * w + x) * 3
    return px[i], px[i + 1], px[i + 2]


def main():
    mode, a, b = sys.argv[1:4]
    x0, y0, x1, y1 = map(int, sys.argv[4:8])
    base, shot = load(a), load(b)
    bad = 0
    if mode == "diff":
        tol = int(sys.argv[8])
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if max(abs(p - q) for p, q in zip(pixel(base, x, y), pixel(shot, x, y))) > tol:
                    bad += 1
    else:
        r, g, bl, alpha, tol = map(int, sys.argv[8:13])
        n = alpha + 1 if alpha else 0
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                want = [d + (s - d) * n // 256 for s, d in zip((r, g, bl), pixel(base, x, y))]
                if max(abs(p - q) for p, q in zip(want, pixel(shot, x, y))) > tol:
                    bad += 1
    print(bad)


if __name__ == "__main__":
    main()
