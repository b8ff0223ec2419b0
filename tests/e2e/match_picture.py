# Where a picture of the data file stands in a capture: prints the share of its drawn (not
# magic pink) pixels that the capture shows at (x, y), within a tolerance. x "c": centred.
# usage: match_picture.py capture.png picture.png x y [tolerance]
import subprocess, sys
def rgb(path):
    w, h = map(int, subprocess.run(["/usr/bin/convert", path, "-format", "%w %h", "info:"],
                                   capture_output=True, text=True, check=True).stdout.split())
    raw = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return w, h, raw
def share(shot, pic, x, y, tolerance=8):
    sw, sh, s = rgb(shot)
    pw, ph, p = rgb(pic)
    if x == "c": x = 320 - pw // 2
    x, y = int(x), int(y)
    drawn = same = 0
    for j in range(ph):
        for i in range(pw):
            k = 3 * (j * pw + i)
            r, g, b = p[k], p[k + 1], p[k + 2]
            if (r, g, b) == (255, 0, 255): continue
            if not (0 <= x + i < sw and 0 <= y + j < sh): continue
            drawn += 1
            q = 3 * ((y + j) * sw + x + i)
            if max(abs(s[q] - r), abs(s[q + 1] - g), abs(s[q + 2] - b)) <= tolerance: same += 1
    return same / drawn if drawn else 0.0
if __name__ == "__main__":
    print("%.3f" % share(*sys.argv[1:5], tolerance=int(sys.argv[5]) if len(sys.argv) > 5 else 8))
