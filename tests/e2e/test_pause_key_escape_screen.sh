#!/usr/bin/env bash
# The pause key on the Escape screen resumes the game once: no pause screen after it, three
# times in a row.
. "$(dirname "$0")/lib.sh"
start_window_test

first_game_from_menu
for try in 1 2 3; do
    hold_until Escape "  game paused with esc"
    n=$(log_count "  game unpaused")
    # a tap as a player makes it: down over several passes
    press_key p 0.3
    wait_for_count "  game unpaused" 5 "$n" || fail "try $try: the pause key did not resume"
    sleep 1
    [ "$(log_count "  game paused with pause key")" = 0 ] ||
        fail "try $try: the pause key that resumed from the Escape screen paused the game again"
    [ "$(log_count "  game quit from esc pause")" = 0 ] || fail "try $try: the pause key quit the game"
done
# the pause key still pauses the game once it is pressed anew
hold_until p "  game paused with pause key"
hold_until p "  game unpaused"
quit_game_by_escape
kill "$pid" 2>/dev/null || true
echo "pause key on the Escape screen ok"
