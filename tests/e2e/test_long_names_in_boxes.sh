#!/usr/bin/env bash
# The boxes at the longest names, in the window: the character alert of start-up's check at
# a 63-letter folder whose sheet is refused stays inside the screen (it ran off both edges),
# and "Failed to save replay." for a 31-letter handle, a 30-letter file name and a folder in
# the file's way keeps its path inside the message box's frame. Both captured.
. "$(dirname "$0")/lib.sh"
start_window_test
handle=$(printf 'W%.0s' $(seq 1 31))
name=$(printf 'W%.0s' $(seq 1 63))
file=$(printf 'W%.0s' $(seq 1 30))
s="$dir/shots"; mkdir -p "$s"

(cd "$dir" && "$TOOLS_DIR/write_config" 0 "$handle" && "$TOOLS_DIR/make_profile" "$handle") ||
    fail "could not make the profile $handle"
# the sheet named after its folder, as the game's own characters are, cut short
mkdir "$dir/characters/$name"
printf '[frames] %s.png\n' "$name" >"$dir/characters/$name/$name.txt"
/usr/bin/convert -size 100x50 xc:black PNG24:"$dir/characters/$name/$name.png"
truncate -s 60 "$dir/characters/$name/$name.png"
# a folder where the replay is to be written: the save fails
mkdir -p "$dir/profiles/$handle/replays/$file.vkr"

# --- the character alert -----------------------------------------------------------------
: >"$dir/log.txt"
GAME_LOG="$dir/log.txt" mark_log
(cd "$dir" && PATH="$safe_path" exec ./vorlaken >stdout.txt 2>&1) &
pid=$!
_cleanup_pids+=("$pid")
wait_for_line "$dir/log.txt" 30 "  character alert: " || fail "no character alert: $(tail -5 "$dir/log.txt")"
# the log keeps the whole path
grep -qxF "  character alert: failed depth loading: characters/$name/$name.png, character will be skipped" \
    "$dir/log.txt" || fail "not the alert of the refused sheet: $(grep -F "character alert" "$dir/log.txt")"
# Allegro's box, white lines on black, once it holds still
shot_ok=0
for i in $(seq 1 30); do
    if capture_still "$s/character_alert_longest.png" 10 && pixel_check "$s/character_alert_longest.png" <<'PY'; then shot_ok=1; break; fi
import sys
import pixels
img = pixels.load(sys.argv[1])
rows = [y for y in range(150, 330) if sum(1 for x in range(0, 640, 2) if max(img.rgb(x, y)) < 16) > 100]
sys.exit(0 if len(rows) > 30 else 1)
PY
    sleep 0.5
done
[ "$shot_ok" = 1 ] || fail "no character alert on the screen"
pixel_check "$s/character_alert_longest.png" <<'PY' || fail "the character alert runs off the screen"
import sys
import pixels
img = pixels.load(sys.argv[1])
black = lambda x, y: max(img.rgb(x, y)) < 16
white = lambda x, y: min(img.rgb(x, y)) > 200
rows = [y for y in range(150, 330) if sum(1 for x in range(640) if black(x, y)) > 200]
# the box's black inside, row by row: it must end before each edge of the screen
left = min(min(x for x in range(640) if black(x, y)) for y in rows)
right = max(max(x for x in range(640) if black(x, y)) for y in rows)
print("the box's inside: rows %d-%d, columns %d-%d" % (rows[0], rows[-1], left, right))
if left < 4 or right > 635:
    sys.exit("the box reaches the screen's edge")
# its white frame stands on both sides, the text in between
for y in rows[len(rows) // 4: 3 * len(rows) // 4]:
    if not white(left - 1, y) or not white(right + 1, y):
        sys.exit("no frame at row %d" % y)
ink = [x for y in rows for x in range(left, right + 1) if white(x, y)]
if len(ink) < 300:
    sys.exit("no text in the box")
PY
xdotool key --window "$(xdotool search --class allegro | head -1)" Return
wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "no menu after the alert: $(tail -5 "$dir/log.txt")"
win=$(wait_window) || fail "no window"
xdotool windowfocus "$win" 2>/dev/null || true
echo "ok: the character alert at a 63-letter folder stays inside the screen"

# --- "Failed to save replay." --------------------------------------------------------------
start_classic_game
wait_for_line "$dir/log.txt" 10 " play started" || fail "no game: $(tail -5 "$dir/log.txt")"
play_until_death "$dir/log.txt" || fail "the game did not end"
wait_for_line "$dir/log.txt" 10 " player qualified for highscore" ||
    wait_for_line "$dir/log.txt" 1 " player did not qualify for highscore" || fail "no results"
wait_for_count "  results take keys" 15 || fail "the results take no keys: $(tail -5 "$dir/log.txt")"
if grep -qxF " player qualified for highscore" "$dir/log.txt"; then
    xdotool type --delay 80 xyz
else   # a press lost on a busy machine is pressed again
    for i in 1 2 3; do press_key Return 0.2; wait_for_line "$dir/log.txt" 3 " replay_menu launched" && break; done
fi
wait_for_line "$dir/log.txt" 15 " replay_menu launched" || fail "no post-game menu: $(tail -5 "$dir/log.txt")"
menu_to "Save Replay"
entries=$(log_count "  text entry open")
hold_until Return "  menu chose Save Replay"
# the profile's own replay: the form opens at the file name, suggested from the handle
wait_for_count "  text entry open" 10 "$entries" || fail "no file name field"
xdotool key --delay 20 --repeat 80 BackSpace
xdotool type --delay 60 "$file"
tap_until Return "  text entry open"        # the comment
# the folder counts as a file there: its overwrite is asked first, and yes fails
tap_until Return "  box The file exists."
hold_until Left "  box on left"
hold_until Return "  box The file exists. closed"
wait_box "Failed to save replay."
capture_still "$s/failed_save_longest.png" 10 || fail "the box never held still"
pixel_check "$s/failed_save_longest.png" <<'PY' || fail "the path runs out of the message box"
import sys
import pixels
img = pixels.load(sys.argv[1])
dark = lambda x, y: img.luma(x, y) < 150
# the panel at (103, 130): its light inside runs from x 110 to 526, the path's two lines
# from y 180 to 208; the text keeps off the inside's edges and the frame
lines = range(178, 211)
edges = [(x, y) for y in lines for x in list(range(106, 108)) + list(range(110, 122)) +
         list(range(514, 527)) + list(range(529, 531)) if dark(x, y)]
if edges:
    sys.exit("text at the box's edge: %s" % edges[:5])
rows = [y for y in lines if any(dark(x, y) for x in range(130, 510))]
bands = [y for y in rows if y - 1 not in rows]
print("text rows %s, lines starting at %s" % ("%d-%d" % (rows[0], rows[-1]) if rows else "none", bands))
if len(bands) != 2:
    sys.exit("not two lines of text")
PY
[ -d "$dir/profiles/$handle/replays/$file.vkr" ] || fail "the folder in the way went"
answer_box "Failed to save replay."
press_key Escape                            # leaves the form
"$TOOLS_DIR/wm_close" "$win"
expect_game_ends "the close button did not end the game"
echo "ok: the failed save's box keeps the path inside"
echo "long names in boxes ok"
