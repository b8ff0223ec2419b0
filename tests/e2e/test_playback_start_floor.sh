#!/bin/bash
# A replay being watched leaves the profile's start floor alone however the session ends
# there: SIGTERM, or the X server gone, while a replay given on the command line, one chosen
# in Load Replay, or the post-game "Watch Replay" plays. The profile, whose start floor is 3,
# is stored at the end and still starts on floor 3.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb
safe_path=$(no_xmessage_path)
dump="$TOOLS_DIR/settings_dump"
replay="$SOURCE_DIR/tests/golden/long30k.vkr"   # some ten minutes: it never ends here
[ -f "$replay" ] || fail "no $replay"

last_line() { grep -nxF -- "$1" "$dir/log.txt" | tail -1 | cut -d: -f1 | grep . || echo 0; }
field() { "$dump" "$dir" climber | sed -n "s/^$1 //p"; }

# A fresh copy whose last profile is climber, start floor 3.
fresh_climber() {
    dir=$(make_run_copy)
    (cd "$dir" && "$TOOLS_DIR/write_config" 0 climber && "$TOOLS_DIR/make_profile" climber) ||
        fail "could not make climber"
    set_start_floor "$dir/profiles/climber/climber.vkp" 3
    [ "$(field profile.start_floor)" = 3 ] || fail "the fixture's start floor does not load: $(field profile.start_floor)"
    touch -d '2001-01-01' "$dir/profiles/climber/climber.vkp"
}

# The three ways to watch: each starts the program and a replay, and sets pid.
watch_command_line() {
    launch_game_safe_with "$replay"
    wait_for_count " play started" 30 || fail "the replay did not start: $(tail -5 "$dir/log.txt")"
}
watch_load_replay() {
    mkdir -p "$dir/profiles/climber/replays"
    cp "$replay" "$dir/profiles/climber/replays/"
    start_game_safe
    xdotool windowfocus "$win" 2>/dev/null || true
    menu_to "Load Replay"
    hold_until Return "  menu chose Load Replay"
    wait_for_count "  browser in place" 15 || fail "the browser's panel did not come to rest"
    tap_until Down "  browser on row 1"
    tap_until Return " play started"
}
watch_post_game() {
    local i
    # a game lost from the ground floor is played again from a fresh copy
    fresh_start() { fresh_climber; }
    scored_game climber_game
    wait_for_count "  results take keys" 15 || fail "no results: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
    for i in 1 2 3; do
        press_key Return 0.2
        wait_for_line "$dir/log.txt" 3 " replay_menu launched" && break
    done
    wait_for_line "$dir/log.txt" 15 " replay_menu launched" || fail "no post-game menu"
    menu_to "Watch Replay"
    hold_until Return "  menu chose Watch Replay"
    wait_for_count " play started" 10 1 || fail "the replay did not start"
}
climber_game() {
    start_game_safe
    xdotool windowfocus "$win" 2>/dev/null || true
    start_classic_game
    wait_for_line "$dir/log.txt" 10 " play started" || fail "no game"
}
launch_game_safe_with() {
    [ -f "$dir/log.txt" ] && : >"$dir/log.txt"
    GAME_LOG="$dir/log.txt" mark_log
    (cd "$dir" && PATH="$safe_path" exec ./vorlaken "$@" >stdout.txt 2>&1) &
    pid=$!
    _cleanup_pids+=("$pid")
}


# way end
cases="command_line term
command_line display_lost
load_replay term
load_replay display_lost
post_game term
post_game display_lost"
while read -r way end; do
    what="$end while watching ($way)"
    fresh_climber
    "watch_$way"
    plays=$(log_count " play started")
    "end_by_$end"
    # stored at the end, from the playback on
    [ "$(log_count " play started")" = "$plays" ] || fail "$what: another game started"
    [ "$(last_line "Saving profile 'climber'")" -gt "$(last_line " play started")" ] ||
        fail "$what: the profile was not stored: $(tail -6 "$dir/log.txt" | tr '\n' '|')"
    [ -n "$(find "$dir/profiles/climber/climber.vkp" -newermt '2002-01-01')" ] || fail "$what: the profile file is old"
    [ "$(field profile.start_floor)" = 3 ] || fail "$what: start floor $(field profile.start_floor), wanted 3"
    echo "ok: $what: start floor 3 kept"
done <<<"$cases"
