#!/bin/bash
# A player's own character of very wide frames (268 px, on a sheet of 4052 px): in the
# graphics options its preview is drawn smaller and stays inside the menu plate's frame,
# on the screen, standing over the start floor's pieces; the plate's frame stays whole.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb
dir=$(make_run_copy)
s="$dir/shots"; mkdir -p "$s"

# the wide one is the only character, so the menu shows it
rm -rf "${dir:?}/characters/"*
mkdir "$dir/characters/wide"
rects=()
for i in $(seq 0 14); do
    x=$((2 + 270 * i))
    rects+=(-draw "rectangle $x,2 $((x + 267)),81")
done
/usr/bin/convert -size 4052x84 xc:black -fill 'rgb(30,200,30)' "${rects[@]}" PNG24:"$dir/characters/wide/wide.png"
printf '[frames] wide.png\n' >"$dir/characters/wide/wide.txt"

first_start_and_exit "$dir"
grep -q "^ wide (.*): ok$" "$dir/log.txt" || fail "the wide character was not taken: $(grep -i wide "$dir/log.txt")"
start_to_menu "$dir"
pid=$GAME_PID
goto_row 5; press_changes Return          # Options
press_changes Return                      # GFX Options
# the plate and what stands on it (the ticker runs below it)
capture_still wide_character.png 10 310x180+330+280 || fail "the menu did not hold still"
[ -n "${VORLAKEN_SHOTS:-}" ] || cp "$dir/wide_character.png" "$s/"

pixel_check "$dir/wide_character.png" <<'PY' || fail "the wide character's preview leaves the plate"
import sys
import pixels
img = pixels.load(sys.argv[1])
# the preview's green, wherever it is on the screen
xs, ys = [], []
for y in range(480):
    for x in range(640):
        r, g, b = img.rgb(x, y)
        if abs(r - 30) < 12 and abs(g - 200) < 12 and abs(b - 30) < 12:
            xs.append(x); ys.append(y)
if len(xs) < 200:
    sys.exit("no preview drawn (%d green pixels)" % len(xs))
box = (min(xs), min(ys), max(xs), max(ys))
print("preview from (%d, %d) to (%d, %d)" % box)
# inside the plate's frame (the plate at (330, 280), its inner edge at x 618), and about
# as wide as the start floor's three pieces
if box[0] < 337 or box[2] > 618 or box[1] < 287:
    sys.exit("the preview pokes into or past the plate's frame")
if box[2] - box[0] + 1 > 60:
    sys.exit("drawn %d px wide" % (box[2] - box[0] + 1))
PY
"$TOOLS_DIR/wm_close" "$WIN"
expect_game_ends "the close button did not end the game"
echo "ok: the wide character's preview stays on the menu plate"
