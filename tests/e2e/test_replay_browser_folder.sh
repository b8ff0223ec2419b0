#!/usr/bin/env bash
# The replay browser moves the replay folder: Enter on a sub-folder, Escape, and the next
# "Load Replay" opens that folder; the next game's "last_game.vkr" is saved there.
. "$(dirname "$0")/lib.sh"
start_window_test
. "$(dirname "$0")/replay_browser_lib.sh"

# The folder lists "..", "sub", then the file; "sub" holds a replay of its own.
mkdir -p "$reps/sub"
record_bot_games 4
cp "$dir/bot/bot_1.vkr" "$reps/"
cp "$dir/bot/bot_4.vkr" "$reps/sub/"
sub=$(cd "$reps/sub" && pwd -P)/

open_replay_browser
tap_until Down "  browser on row 1"
press_key Return 0.2                            # into "sub"; the key buffer keeps the order
capture in_sub.png
tap_until Escape "  browser closed"
# the menu's cursor stays on "Load Replay"
hold_until Return "  menu chose Load Replay"
for i in $(seq 1 50); do [ "$(grep -c " load replay selected" "$dir/log.txt")" -ge 2 ] && break; sleep 0.1; done
grep -qxF "   opening $sub" "$dir/log.txt" || fail "the second Load Replay did not open $sub: $(grep opening "$dir/log.txt")"
wait_for_count "  browser open" 10 1 || fail "the browser did not open again"
capture sub_again.png
tap_until Escape "  browser closed"

# A game from the menu, climbed with held keys until the scroll takes the player.
menu_to "Play Game" Up
start_classic_game
wait_for_line "$dir/log.txt" 10 " play started" || fail "no game started"
xdotool keydown space
for k in Right Left Right Left Right Left; do xdotool keydown $k; sleep 1.6; xdotool keyup $k; done
xdotool keyup space
wait_for_line "$dir/log.txt" 40 " play ended" || fail "the game did not end"
wait_for_line "$dir/log.txt" 5 "  saving replay: ${sub}last_game.vkr" || \
    fail "last_game.vkr not saved in the sub-folder: $(grep "saving replay" "$dir/log.txt")"
[ -f "$reps/sub/last_game.vkr" ] || fail "no last_game.vkr in the sub-folder"
[ ! -e "$reps/last_game.vkr" ] || fail "a last_game.vkr in the profile's folder"
sleep 2
"$TOOLS_DIR/wm_close" "$win"
expect_game_ends "the close button did not end the game"
echo "replay browser folder ok"
