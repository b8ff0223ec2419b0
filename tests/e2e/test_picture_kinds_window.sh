#!/usr/bin/env bash
# Pictures of every colour type and bit depth PNG has (grey 1 to 16 bits, grey with alpha,
# palette 1 to 8 bits, RGB and RGBA 8 and 16, some interlaced, some with a transparency
# chunk), through the real binary: a character of each kind is taken and its preview in the
# graphics options shows its first frame as the picture looks (see-through where the
# picture is: its alpha, a palette's index 0, the sheets' magenta); a poster of each kind is
# drawn over the menu as the picture looks, blended by its alpha.
. "$(dirname "$0")/lib.sh"
start_xvfb
work=$(mktemp -d "$_e2e_tmp/kinds.XXXXXX")

# name colour-type depth interlaced transparency-chunk
kinds="grey1 0 1 0 0
grey2 0 2 0 0
grey4i 0 4 1 0
grey8 0 8 0 0
grey16 0 16 0 0
greyt 0 8 0 1
ga8 4 8 0 0
ga16i 4 16 1 0
pal1 3 1 0 0
pal2 3 2 0 0
pal4i 3 4 1 0
pal8t 3 8 0 1
rgb16 2 16 0 0
rgbt 2 8 0 1
rgba8 6 8 0 0
rgba16i 6 16 1 0"
names=$(awk '{ print $1 }' <<<"$kinds")

# Writes $1/NAME.png (a frame sheet: 15 frames of 24 x 30 at (8 + 40 i, 8) on 608 x 56, small
# enough for the preview to show them unscaled) and
# $1/poster_NAME.png (200 x 150, bands of the same colours) for every kind, with the
# kind's own encoding; a hole's hidden colour is red (grey 250 in grey).
python3 - "$work" "$kinds" <<'PY'
import struct, sys, zlib
out, kinds = sys.argv[1], [l.split() for l in sys.argv[2].splitlines()]

def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

def pack(samples, depth):
    if depth == 8: return bytes(samples)
    if depth == 16: return b"".join(struct.pack(">H", s) for s in samples)
    b, acc, n = bytearray(), 0, 0
    for s in samples:
        acc, n = acc << depth | s, n + depth
        if n == 8: b.append(acc); acc, n = 0, 0
    if n: b.append(acc << (8 - n))
    return bytes(b)

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]

def write(path, px, colour, depth, interlaced, trns, first=None):
    h, w, top = len(px), len(px[0]), (1 << depth) - 1
    entries = [first] if first else []
    if colour == 3:
        for row in px:
            for p in row:
                if p not in entries: entries.append(p)
        assert len(entries) <= 1 << depth, path
    def samples(p):
        if colour == 3: return [entries.index(p)]
        r, g, b, a = (v * top // 255 for v in p)
        return {0: [r], 4: [r, a], 2: [r, g, b], 6: [r, g, b, a]}[colour]
    def image(x0, y0, dx, dy):
        data = b""
        for y in range(y0, h, dy):
            s = [v for x in range(x0, w, dx) for v in samples(px[y][x])]
            if s: data += b"\0" + pack(s, depth)
        return data
    raw = b"".join(image(*p) for p in ADAM7) if interlaced else image(0, 0, 1, 1)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlaced))
    if colour == 3:
        png += chunk(b"PLTE", b"".join(bytes(e[:3]) for e in entries))
        if trns: png += chunk(b"tRNS", bytes(e[3] for e in entries))
    elif trns:
        key = next(p for row in px for p in row if p[3] == 0)
        png += chunk(b"tRNS", struct.pack(">H" if colour == 0 else ">HHH", *(v * top // 255 for v in key[:1 if colour == 0 else 3])))
    png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)

TEAL, MAG, YEL, BLU, SKIN, RED0 = (0, 96, 96, 255), (255, 0, 255, 255), (240, 200, 40, 255), (30, 60, 220, 255), (250, 200, 160, 255), (250, 10, 10, 0)

# bg, fill (the frame around the figure), head, body, legs, a band kept (alpha 200) and one
# dropped (alpha 60) where the kind has alpha
def colours(colour, depth, trns):
    if colour in (0, 4):
        g = lambda v, a=255: (v, v, v, a)
        lv = {1: (0, 255, 0, 0, 0), 2: (85, 170, 0, 255, 0), 4: (102, 204, 153, 34, 255)}.get(depth, (96, 200, 150, 40, 230))
        bg, fill, head, body, legs = map(g, lv)
        if colour == 4: return bg, g(250, 0), head, body, legs, g(lv[3], 200), g(lv[4], 60)
        if trns: return bg, g(250, 0), head, body, legs, body, legs
        return bg, fill, head, body, legs, body, legs
    if colour == 3 and depth == 1: return TEAL, MAG, TEAL, TEAL, TEAL, TEAL, TEAL
    if colour == 3 and depth == 2: return TEAL, MAG, YEL, YEL, BLU, YEL, BLU
    if colour == 3 and not trns: return TEAL, MAG, SKIN, YEL, BLU, YEL, BLU
    if colour == 2: return TEAL, RED0 if trns else MAG, SKIN, YEL, BLU, YEL, BLU
    return TEAL, RED0, SKIN, YEL, BLU, YEL[:3] + (200,), BLU[:3] + (60,)

def figure(x, y, tag):   # role in a 24 x 30 frame; a bar of tag pixels tells the kinds apart
    if y == 28 and 1 <= x <= tag: return 3
    if 7 <= x <= 16 and 2 <= y <= 9: return 2
    if 5 <= x <= 18 and 10 <= y <= 21: return 3
    if (7 <= x <= 9 or 14 <= x <= 16) and 22 <= y <= 27: return 4
    if 13 <= y <= 15 and 1 <= x <= 4: return 5
    if 13 <= y <= 15 and 19 <= x <= 22: return 6
    return 1

for tag, (name, colour, depth, interlaced, trns) in enumerate(kinds, 1):
    colour, depth, interlaced, trns = int(colour), int(depth), int(interlaced), int(trns)
    c = colours(colour, depth, trns)
    sheet = [[c[figure((x - 8) % 40, y - 8, tag)] if 8 <= y < 38 and 8 <= x < 608 and (x - 8) % 40 < 24 else c[0]
              for x in range(608)] for y in range(56)]
    # a palette's index 0 is the sheets' see-through one: the fill takes it
    first = c[1] if colour == 3 else None
    write("%s/%s.png" % (out, name), sheet, colour, depth, interlaced, trns, first)
    poster = [[c[(y // 21 + (x >= 100)) % 7] for x in range(200)] for y in range(150)]
    write("%s/poster_%s.png" % (out, name), poster, colour, depth, interlaced, trns, first)
PY
while read -r name colour depth interlaced trns; do
    for f in "$name.png" "poster_$name.png"; do
        got=$(od -An -tu1 -j24 -N5 "$work/$f" | awk '{ print $1, $2, $5 }')
        [ "$got" = "$depth $colour $interlaced" ] || fail "$f: depth, colour type and interlace $got"
    done
done <<<"$kinds"

# --- the characters: each kind's preview in the graphics options ------------------------
dir=$(make_run_copy)
rm -rf "${dir:?}/characters/"*
for name in $names; do
    mkdir "$dir/characters/k_$name"
    cp "$work/$name.png" "$dir/characters/k_$name/k_$name.png"
    printf '[frames] k_%s.png\n' "$name" >"$dir/characters/k_$name/k_$name.txt"
done
start_at_menu "$dir" 0
! grep -F "refused" "$dir/log.txt" || fail "a picture was refused"
n=$(grep -cE "^ k_[a-z0-9]+ \(.*\): ok$" "$dir/log.txt" || true)
[ "$n" = 16 ] || fail "$n of 16 characters taken: $(grep -E "^ k_|alert" "$dir/log.txt")"
# the menu's order is the order they were taken in
order=$(grep -oE "^ k_[a-z0-9]+ \(.*\): ok$" "$dir/log.txt" | awk '{ print substr($1, 3) }')
goto_row 5; press_changes Return          # Options
press_changes Return                      # GFX Options, on Character
hold_until Left "  menu value *"          # the first character
[ "$(last_logged "  menu value ")" = 0 ] || fail "not on the first character"
box=310x180+330+280
i=0
prev=
for name in $order; do
    if [ -n "$prev" ]; then
        hold_until Right "  menu value *"
        [ "$(last_logged "  menu value ")" = "$i" ] || fail "not on character $i"
        # the new preview is drawn (each kind's differs), then it holds still
        for t in $(seq 1 30); do
            capture_still "$work/now.png" 10 "$box" || fail "the menu did not hold still"
            [ "$(count_changed_pixels "$prev" "$work/now.png" 330 280 639 459 0)" -gt 0 ] && break
            sleep 0.1
        done
    fi
    shot="$work/kind_char_$name.png"
    capture_still "$shot" 10 "$box" || fail "the menu did not hold still"
    pixel_check "$shot" "$work/$name.png" "$name" <<'PY' || fail "character $name: its preview does not look as its picture"
import subprocess, sys
import pixels
shot, sheet, name = pixels.load(sys.argv[1]), sys.argv[2], sys.argv[3]
raw = subprocess.run(["/usr/bin/convert", sheet, "-crop", "24x30+8+8", "+repage", "-depth", "8", "rgba:-"],
                     capture_output=True, check=True).stdout
frame = [tuple(raw[k:k + 4]) for k in range(0, len(raw), 4)]
# see-through: alpha below half, or the sheets' magenta (a palette's index 0 here)
shown = [(k % 24, k // 24, p[:3]) for k, p in enumerate(frame) if p[3] >= 128 and p[:3] != (255, 0, 255)]
hidden = [(k % 24, k // 24, p[:3]) for k, p in enumerate(frame) if not (p[3] >= 128 and p[:3] != (255, 0, 255))]
near = lambda a, b: max(abs(a[i] - b[i]) for i in range(3)) <= 4
x0, y0, c0 = shown[0]
for oy in range(280 - y0, 480 - 30):
    for ox in range(330 - x0, 640 - 24):
        if near(shot.rgb(ox + x0, oy + y0), c0) and all(near(shot.rgb(ox + x, oy + y), c) for x, y, c in shown):
            break
    else:
        continue
    break
else:
    sys.exit("%s: the first frame's %d drawn pixels are nowhere on the menu plate" % (name, len(shown)))
# the menu shows through the see-through pixels: never magenta, red or grey 250, what they hide
bad = [(x, y) for x, y, _ in hidden
       if any(near(shot.rgb(ox + x, oy + y), c) for c in ((255, 0, 255), (250, 10, 10), (250, 250, 250)))]
if bad:
    sys.exit("%s: %d see-through pixels drawn, the first at %s" % (name, len(bad), bad[0]))
print("%s at (%d, %d): %d pixels drawn, %d see-through" % (name, ox, oy, len(shown), len(hidden)))
with open(sys.argv[1] + ".behind", "w") as f:
    for x, y, _ in hidden:
        f.write("%d %d %d %d %d\n" % ((ox + x, oy + y) + shot.rgb(ox + x, oy + y)))
PY
    prev=$shot
    i=$((i + 1))
done
# every preview stands at one place, and the menu behind shows the same through each
pixel_check "$work"/kind_char_*.png.behind <<'PY' || fail "the menu behind the previews differs from kind to kind"
import sys
seen = {}
for path in sys.argv[1:]:
    for line in open(path):
        x, y, *c = map(int, line.split())
        seen.setdefault((x, y), set()).add(tuple(c))
mixed = [xy for xy, cs in seen.items() if len(cs) > 1]
if mixed:
    sys.exit("%d see-through pixels show differently, the first at %s: %s" % (len(mixed), mixed[0], seen[mixed[0]]))
PY
stop_game
echo "ok: a character of each of the 16 kinds taken, its preview drawn as its picture looks"

# --- the posters -----------------------------------------------------------------------
poster_box=321x206+0+250
dir=$(make_run_copy)
start_at_menu "$dir" 0
xdotool mousemove 600 20
capture_still "$work/base.png" 10 "$poster_box" || fail "the menu never held still"
stop_game
for name in $names; do
    dir=$(make_run_copy)
    write_ad_cache "$dir" "$work/poster_$name.png" "http://example.com/$name"
    start_at_menu "$dir" 0
    xdotool mousemove 600 20
    wait_for_line "$dir/log.txt" 10 "Got ad: cache/poster_$name.png" || fail "$name: no poster chosen: $(tail -3 "$dir/log.txt")"
    shot="$work/kind_poster_$name.png"
    capture_still "$shot" 10 "$poster_box" || fail "the menu never held still"
    stop_game
    ! grep -F "Refused poster" "$dir/log.txt" || fail "$name: the poster was refused"
    pixel_check "$work/base.png" "$shot" "$work/poster_$name.png" "$name" <<'PY' || fail "poster $name: not drawn as its picture looks"
import subprocess, sys
import pixels
base, shot, name = pixels.load(sys.argv[1]), pixels.load(sys.argv[2]), sys.argv[4]
raw = subprocess.run(["/usr/bin/convert", sys.argv[3], "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
bad, first = 0, None
for k in range(0, len(raw), 4):
    x, y = (k // 4) % 200, (k // 4) // 200
    r, g, b, a = raw[k:k + 4]
    under = base.rgb(x, 280 + y)
    want = [(c * a + u * (255 - a)) / 255 for c, u in zip((r, g, b), under)]
    got = shot.rgb(x, 280 + y)
    if max(abs(w - v) for w, v in zip(want, got)) > 5:
        bad += 1
        first = first or (x, y, got, tuple(int(w) for w in want))
if bad:
    sys.exit("%s: %d pixels not as the picture over the menu, the first %s" % (name, bad, first))
print("%s: drawn as it looks" % name)
PY
    [ "$(count_changed_pixels "$work/base.png" "$shot" 200 280 320 455 0)" = 0 ] || fail "$name: drawn right of x 199"
done
echo "ok: a poster of each of the 16 kinds drawn as its picture looks"
