#!/bin/bash
# The X server gone where the game is changing what it stores: as a game ends (its replays,
# the profile naming them and the tables are being stored), at the results and at the
# post-game save form. The game saves once and ends with status 1; the profile it leaves
# loads, no temporary is left, and the game's end is stored whole or not at all: the
# profile counts the game exactly when its last_game.vkr is there.
. "$SOURCE_DIR/tests/e2e/lib.sh"
. "$SOURCE_DIR/tests/e2e/post_game_lib.sh"
start_window_test
s="$dir/shots"
mkdir -p "$s"
reps="$dir/profiles/guest/replays"

# $1: the case. The game's end and what it left.
expect_left_whole() {
    local what=$1 games
    wait_exit "$pid" 30
    [ "$EXIT_RC" = 1 ] || fail "$what: exit status $EXIT_RC: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
    grep -qxF "The display is gone: saving and leaving" "$dir/log.txt" || fail "$what: the log says not why"
    [ "$(count "Saving config")" = 1 ] || fail "$what: saved $(count "Saving config") times"
    in_order "$dir/log.txt" "The display is gone: saving and leaving" "Saving config" "Saving profile 'guest'" \
        "Done..." || fail "$what: $(tail -8 "$dir/log.txt" | tr '\n' '|')"
    "$TOOLS_DIR/settings_dump" "$dir" guest >"$dir/dump.txt" || fail "$what: the profile does not load"
    games=$(sed -n 's/^profile.games_played //p' "$dir/dump.txt")
    if [ -f "$reps/last_game.vkr" ]; then
        [ "$games" = 1 ] || fail "$what: last_game.vkr stored but the profile counts $games games"
    else
        [ "$games" = 0 ] || fail "$what: the profile counts $games games without their last_game.vkr"
    fi
    [ -z "$(find "$dir" -name '*.tmp')" ] || fail "$what: temporaries left: $(find "$dir" -name '*.tmp')"
    echo "ok: the X server killed $what (games counted: $games)"
}
display_gone() {
    kill -KILL "$XVFB_PID"
}
next_case() {
    start_xvfb
    fresh_start
    rm -rf "$reps"
}

# --- as the game ends: the moment its end is logged ------------------------------------
scored_game first_game_from_menu
# polled tightly: the game's end stores its files right after this line
for i in $(seq 1 3000); do
    grep -qxF " play ended" "$dir/log.txt" && break
    sleep 0.005
done
display_gone
expect_left_whole "as the game ends"

# --- at the results ---------------------------------------------------------------------
next_case
scored_game first_game_from_menu
wait_for_line "$dir/log.txt" 15 "  results take keys" || fail "no results: $(tail -5 "$dir/log.txt")"
capture "$s/display_lost_results.png"
display_gone
expect_left_whole "at the results"
[ -f "$reps/last_game.vkr" ] || fail "at the results: the finished game was not stored"

# --- at the post-game save form ---------------------------------------------------------
next_case
play_to_post_game_menu
open_save_form
xdotool type --delay 80 Climber
capture "$s/display_lost_save_form.png"
display_gone
expect_left_whole "at the post-game save form"
[ -f "$reps/last_game.vkr" ] || fail "at the save form: the finished game was not stored"
