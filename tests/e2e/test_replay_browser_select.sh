#!/usr/bin/env bash
# The replay browser's other folders: F1 opens the file selector and a folder typed into it
# becomes the replay folder; the close button inside the browser ends the program with
# exit status 0.
. "$(dirname "$0")/lib.sh"
start_window_test
. "$(dirname "$0")/replay_browser_lib.sh"

fill_replays_and_other
open_replay_browser

# --- F1: the file selector; a typed folder becomes the replay folder --------------------
press_key F1 0.2
# the selector: 400 x 400 in the middle of the screen, black on white
selector_shown() {
pixel_check "$dir/selector.png" <<'PY'
import sys
import pixels
img = pixels.load(sys.argv[1])
box = [img.rgb(x, y) for x in range(125, 515, 2) for y in range(45, 435, 2)]
white = sum(1 for v in box if v == (255, 255, 255))
black = sum(1 for v in box if v == (0, 0, 0))
if white < 0.8 * len(box) or black < 200:
    sys.exit("white %d, black %d of %d" % (white, black, len(box)))
outside = [img.rgb(x, 470) for x in range(0, 100)]
if sum(1 for v in outside if v == (255, 255, 255)) > 10:
    sys.exit("white outside the selector")
PY
}
for i in $(seq 1 50); do capture selector.png; selector_shown >/dev/null 2>&1 && break; sleep 0.1; done
selector_shown || fail "no black-on-white file selector"
xdotool key --delay 30 End
xdotool key --delay 15 --repeat 120 BackSpace
xdotool type --delay 60 "$other/"
sleep 0.3
capture typed.png
# Enter on a folder's path opens it in the selector, which stays; its OK button closes it.
# (Return is the last key typed: once the list shows the other folder's one file, the
# selector has read every key, and the click on OK comes after them all)
press_key Return 0.2
for i in $(seq 1 100); do
    capture selector_in_other.png
    [ "$(pixels find "$dir/selector_in_other.png" 150 150 450 175 0 0 0)" = 0 ] && break
    sleep 0.1
done
[ "$(pixels find "$dir/selector_in_other.png" 150 150 450 175 0 0 0)" = 0 ] || fail "the selector did not open $other"
# OK is held until it shows pressed (black), so the selector has seen the button down
xdotool mousemove 264 403 mousedown 1
for i in $(seq 1 100); do
    capture ok_held.png
    [ "$(pixels find "$dir/ok_held.png" 222 396 306 410 0 0 0)" -gt 600 ] && break
    sleep 0.1
done
xdotool mouseup 1
[ "$(pixels find "$dir/ok_held.png" 222 396 306 410 0 0 0)" -gt 600 ] || fail "OK never showed pressed"
capture browser_other.png
tap_until Escape "  browser closed"
hold_until Return "  menu chose Load Replay"
wait_for_count "  browser open" 10 1 || fail "the browser did not open again"
grep -qxF "   opening $other/" "$dir/log.txt" || fail "the typed folder is not the replay folder: $(grep opening "$dir/log.txt")"

# --- the close button inside the browser, the cursor on a replay -----------------------
tap_until Down "  browser on row *"
"$TOOLS_DIR/wm_close" "$win"
for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the close button did not end the game"; }
set +e; wait "$pid"; rc=$?; set -e
[ "$rc" = 0 ] || fail "exit status $rc after the close button: $(tail -5 "$dir/log.txt")"
grep -qxF "Done..." "$dir/log.txt" || fail "no orderly shutdown: $(tail -5 "$dir/log.txt")"
echo "replay browser select ok"
