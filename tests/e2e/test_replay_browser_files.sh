#!/usr/bin/env bash
# The replay browser's files in the window: Enter plays a replay and the browser comes
# back; Delete asks first (the preselected "no" keeps the file, Left and Enter delete it).
. "$(dirname "$0")/lib.sh"
start_window_test
. "$(dirname "$0")/replay_browser_lib.sh"

# Listed by name: "..", bot_1, bot_2, bot_4.
fill_replays_and_other
open_replay_browser

# --- Enter plays the replay under the cursor, then the browser is back -----------------
press_key Down 0.2; sleep 0.4
capture on_file.png
press_key Return 0.2
wait_for_line "$dir/log.txt" 10 " play started" || fail "Enter did not play the replay"
sleep 2
capture playing.png
wait_for_line "$dir/log.txt" 20 "  replay ended after death" || fail "the replay did not play to its end"
# the played-back game's own results screen, which a key ends
sleep 1.5
capture replay_results.png
press_key x 0.2
sleep 2
capture browser_again.png
pixel_check "$dir/on_file.png" "$dir/browser_again.png" <<'PY' || fail "the browser did not come back after the replay"
import sys
import pixels
a, b = pixels.load(sys.argv[1]), pixels.load(sys.argv[2])
# the panel's frame and title rows are where they were
same = sum(1 for x in range(130, 510, 2) for y in range(20, 60, 2) if a.rgb(x, y) == b.rgb(x, y))
if same < 0.9 * 190 * 20:
    sys.exit("only %d of %d title pixels agree" % (same, 190 * 20))
PY

# --- Delete: "no" keeps the file, Left and Enter delete it ------------------------------
# (the browser opened again with its cursor on "..": the second line is bot_2)
press_key Down 0.2; sleep 0.4
press_key Down 0.2; sleep 0.4
press_key Delete 0.2; sleep 0.6
capture delete_box.png
press_key Return 0.2; sleep 0.6
[ -f "$reps/bot_2.vkr" ] || fail "the preselected button deleted the file"
press_key Delete 0.2; sleep 0.6
press_key Left 0.2; sleep 0.4
press_key Return 0.2; sleep 0.6
capture deleted.png
[ ! -e "$reps/bot_2.vkr" ] || fail "Delete, Left, Enter did not delete bot_2.vkr"
[ -f "$reps/bot_1.vkr" ] && [ -f "$reps/bot_4.vkr" ] || fail "another file went with it"

press_key Escape 0.2; sleep 1
exit_from_menu
expect_game_ends "the game did not end"
echo "replay browser files ok"
