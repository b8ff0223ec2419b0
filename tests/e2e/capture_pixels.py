# Pixel reading for the window tests' captures: any picture ImageMagick reads, as RGB rows.
#   import capture_pixels; img = capture_pixels.load("shot.png"); img.rgb(x, y) -> (r, g, b)
import subprocess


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
    # P6 header: magic, width, height, maxval, each after white space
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
