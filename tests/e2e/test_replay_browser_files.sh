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
tap_until Down "  browser on row 1"
capture_still on_file.png || fail "the browser's picture never held still"
results=$(log_count "  results take keys") opens=$(log_count "  browser open")
rested=$(log_count "  browser in place")
press_key Return 0.2
wait_for_line "$dir/log.txt" 10 " play started" || fail "Enter did not play the replay"
capture playing.png
wait_for_line "$dir/log.txt" 20 "  replay ended after death" || fail "the replay did not play to its end"
# the played-back game's own results screen, which a key ends
wait_for_count "  results take keys" 15 "$results" || fail "the replay's results take no keys"
capture replay_results.png
press_key x 0.2
wait_for_count "  browser open" 15 "$opens" || fail "the browser did not open again after the replay"
title_as_before() {
pixel_check "$dir/on_file.png" "$1" <<'PY'
import sys
import pixels
a, b = pixels.load(sys.argv[1]), pixels.load(sys.argv[2])
# the panel's frame and title rows are where they were
same = sum(1 for x in range(130, 510, 2) for y in range(20, 60, 2) if a.rgb(x, y) == b.rgb(x, y))
if same < 0.9 * 190 * 20:
    sys.exit("only %d of %d title pixels agree" % (same, 190 * 20))
PY
}
wait_browser_in_place "$rested"
capture_still browser_again.png || fail "the browser's picture never held still"
title_as_before "$dir/browser_again.png" || fail "the browser did not come back after the replay"

# --- Delete: "no" keeps the file, Left and Enter delete it ------------------------------
# (the browser opened again with its cursor on "..": the second line is bot_2)
tap_until Down "  browser on row 1"
tap_until Down "  browser on row 2"
tap_until Delete "  box Really delete replay?"
capture delete_box.png
answer_box "Really delete replay?"
# the browser takes keys again once the box's answer is done with
tap_until Delete "  box Really delete replay?"
[ -f "$reps/bot_2.vkr" ] || fail "the preselected button deleted the file"
hold_until Left "  box on left"
hold_until Return "  box Really delete replay? closed"
for i in $(seq 1 50); do [ -e "$reps/bot_2.vkr" ] || break; sleep 0.1; done
capture deleted.png
[ ! -e "$reps/bot_2.vkr" ] || fail "Delete, Left, Enter did not delete bot_2.vkr"
[ -f "$reps/bot_1.vkr" ] && [ -f "$reps/bot_4.vkr" ] || fail "another file went with it"

tap_until Escape "  browser closed"
exit_from_menu
expect_game_ends "the game did not end"
echo "replay browser files ok"
