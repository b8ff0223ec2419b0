#!/usr/bin/env bash
# A jump held through the fall (how most games end: ReJump is on) acts at the results only
# once it has been let go. A guest on empty tables holds it 3 s into the initials entry, lets
# go and types xyz: the tables hold XYZ and no other letters. A registered profile holds it
# 3 s into its results and lets go: they stay until a fresh press.
. "$(dirname "$0")/lib.sh"
hisc="$BUILD_DIR/tests/hisc_tool"
[ -x "$hisc" ] || fail "missing hisc_tool"
start_window_test
# what comes after the results: the unlock screen or the post-game menu (a registered
# player's entries are stored before the results show)
results_ended() { _log_lines | grep -A1000 -xF " player qualified for highscore" | grep -qxE "  unlock takes keys| replay_menu launched"; }
# the jump held from the climb on, let go by whoever fails
held_fail() { xdotool keyup space; fail "$@"; }
# after a game lost from the ground floor: a run copy as the program found it, empty tables
fresh_start() { rm -rf "$dir/profiles"; (cd "$dir" && "$hisc" zero) || fail "could not write empty tables"; }

# Holds on through the results' first 3 s (150 passes: a held jump would have entered two
# initials, or ended the results), captures them as $1, lets go and waits until the game
# has seen it.
hold_into_results_then_let_go() {
    wait_for_line "$dir/log.txt" 30 " player qualified for highscore" ||
        held_fail "no qualified game: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
    wait_for_count "  results take keys" 15 || held_fail "the results take no keys: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
    sleep 3
    capture "$1"
    results_ended && held_fail "the held jump ended the results"
    [ "$(log_count "  held keys let go")" = 0 ] || held_fail "the results took the jump as let go while it was held"
    xdotool keyup space
    wait_for_count "  held keys let go" 10 || fail "the results never saw the jump let go: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
}

# Leaves the post-game menu for the main menu and the program; the tables as text in $1.
leave_and_print_tables() {
    wait_for_line "$dir/log.txt" 10 " replay_menu launched" || fail "no post-game menu after the results"
    hold_until Escape "  menu chose Main Menu"
    exit_from_menu
    expect_game_ends "Escape in the menus did not end the program"
    (cd "$dir" && "$hisc" print) >"$1" || fail "tower.cfg does not load"
}

# --- a guest -------------------------------------------------------------------------
(cd "$dir" && "$hisc" zero) || fail "could not write empty tables"
CLIMB_HOLDS_JUMP=1
scored_game first_game_from_menu
hold_into_results_then_let_go guest_held.png
capture guest_let_go.png
xdotool type --delay 60 xyz
for i in $(seq 1 100); do results_ended && break; sleep 0.1; done
results_ended || fail "xyz did not end the results: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
leave_and_print_tables "$dir/guest_tables.txt"
grep -qx "0 1 XYZ [1-9][0-9]*" "$dir/guest_tables.txt" || fail "no XYZ first in the score table: $(grep '^0 1 ' "$dir/guest_tables.txt")"
others=$(awk '$3 != "..." && $3 != "XYZ"' "$dir/guest_tables.txt")
[ -z "$others" ] || fail "letters the guest never typed in the tables: $others"

# --- a registered profile ----------------------------------------------------------------
dir=$(make_run_copy)
(cd "$dir" && "$hisc" zero) || fail "could not write empty tables"
# the first start makes the profile climber, current at once, and plays its first game
climber_game_from_menu() {
    start_game_safe
    wait_for_count "  text entry open" 20 || fail "no name entry at the first start"
    xdotool type --delay 30 climber
    tap_until Return "  box Welcome climber!"
    answer_box "Welcome climber!"
    start_classic_game
    wait_for_line "$dir/log.txt" 10 " play started" || fail "no game started from the menu"
}
scored_game climber_game_from_menu
hold_into_results_then_let_go climber_held.png
sleep 2
capture climber_let_go.png
results_ended && fail "letting go of the jump ended the results"
press_key Return 0.2
for i in $(seq 1 50); do results_ended && break; sleep 0.1; done
results_ended || fail "a fresh Enter did not end the results"
leave_and_print_tables "$dir/climber_tables.txt"
grep -qx "0 1 climber [1-9][0-9]*" "$dir/climber_tables.txt" ||
    fail "no climber first in the score table: $(grep '^0 1 ' "$dir/climber_tables.txt")"
echo "held jump at the results ok"
