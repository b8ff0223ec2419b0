# Shared by the replay browser's window tests: source after lib.sh, with $dir a run copy and
# $safe_path set (start_window_test). $reps is the guest's replay folder.
reps="$dir/profiles/guest/replays"

# Records the bot's headless games of seeds 1 to $1 in $dir/bot: replays to browse.
record_bot_games() {
    mkdir -p "$dir/bot"
    (cd "$dir/bot" && "$TOOLS_DIR/bot" . 1 "$1" >games.txt) || fail "the bot failed"
}

# Fills $reps with bot_1 (a game of 7 s), bot_2, bot_4, and $other (a real path) with bot_5.
fill_replays_and_other() {
    local s
    other="$dir/elsewhere"
    mkdir -p "$reps" "$other"
    record_bot_games 5
    for s in 1 2 4; do cp "$dir/bot/bot_$s.vkr" "$reps/"; done
    cp "$dir/bot/bot_5.vkr" "$other/"
    other=$(cd "$other" && pwd -P)
}

# From the main menu: the cursor to "Load Replay", then Enter.
choose_load_replay() {
    menu_to "Load Replay"
    hold_until Return "  menu chose Load Replay"
}

# Waits until the browser's panel has slid in and rests there: its picture holds still.
# $1: how many times it came to rest before (default 0).
wait_browser_in_place() {
    wait_for_count "  browser in place" 15 "${1:-0}" || fail "the browser's panel did not come to rest"
}

# Starts the game past the first-run dialog and opens the browser on $reps; sets pid and win.
# The panel rests when it returns: a picture taken then is the browser's own.
open_replay_browser() {
    start_game_safe
    pass_first_run
    choose_load_replay
    wait_for_line "$dir/log.txt" 5 "   opening profiles/guest/replays/" || fail "the browser did not open"
    wait_for_count "  browser open" 10 || fail "the browser takes no keys"
    wait_browser_in_place
}
