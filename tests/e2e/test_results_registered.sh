#!/bin/bash
# A registered profile's classic game, started as "vorlaken climber" on tables that start
# empty: no initials prompt, the handle goes into the tables and is stored before the results
# show, and Enter ends them. A second game closed by the window's button in its results ends
# with status 0 and keeps its entry; a third whose X server is lost there keeps its own.
. "$SOURCE_DIR/tests/e2e/lib.sh"

hisc="$BUILD_DIR/tests/hisc_tool"
[ -x "$hisc" ] || fail "missing hisc_tool"
start_xvfb
safe_path=$(no_xmessage_path)
dir=$(make_run_copy)
cd "$dir"
"$hisc" zero || fail "could not write empty tables"
results_ended() { grep -A1000 " player qualified" log.txt | grep -qxF " replay_menu launched"; }
# How many entries of climber's the stored score table holds, read beside a copy of it: the
# game's log stays its own.
climber_entries() {
    mkdir -p "$_e2e_tmp/tables"
    cp tower.cfg "$_e2e_tmp/tables/"
    (cd "$_e2e_tmp/tables" && "$hisc" print) >tables.txt || fail "$1: tower.cfg does not load"
    grep -c "^0 [0-9]* climber [1-9]" tables.txt || true
}

# The first start makes the profile through the first-run dialog.
first_start_as climber

# Starts "vorlaken climber" and a game.
start_climber() {
    rm -f log.txt
    LOG_FROM=0
    PATH="$safe_path" ./vorlaken climber >stdout.txt 2>&1 &
    pid=$!
    _cleanup_pids+=("$pid")
    wait_for_line log.txt 30 "MAIN MENU LOOP" || fail "no menu: $(tail -5 log.txt)"
    WIN=$(wait_window) || fail "no window"
    xdotool windowfocus "$WIN" 2>/dev/null || true
    start_classic_game
    wait_for_line log.txt 10 " play started" || fail "no game"
}
# a game stopped before its results changed no file
fresh_start() { :; }
# Plays one game of climber's to its end above the ground floor and waits for its results.
play_climber() {
    scored_game start_climber
    wait_for_line log.txt 90 " player qualified for highscore" || fail "no qualified game: $(tail -5 log.txt)"
    wait_for_count "  results take keys" 15 || fail "the results take no keys: $(tail -5 log.txt)"
}

play_climber
capture "$dir/results.png"
sleep 1
results_ended && fail "the results ended before a key"
[ "$(climber_entries "at the results")" = 1 ] || fail "the entry was not stored before the key: $(grep '^0 ' tables.txt)"
press_key Return 0.2
for i in $(seq 1 50); do results_ended && break; sleep 0.1; done
results_ended || fail "Enter did not end a registered profile's results"
wait_for_line log.txt 5 " replay_menu launched" || fail "no post-game menu after the results"
hold_until Escape "  menu chose Main Menu"
exit_from_menu
wait_exit "$pid" 15
[ "$EXIT_RC" = 0 ] || fail "exit status $EXIT_RC"
"$hisc" print >tables.txt || fail "tower.cfg does not load"
grep -qx "0 1 climber [1-9][0-9]*" tables.txt || fail "no climber first in the score table: $(grep '^0 ' tables.txt)"
grep -q " XYZ \| AAA " tables.txt && fail "initials in the tables: $(cat tables.txt)"

# The close button in the results: status 0, the second entry kept.
play_climber
"$TOOLS_DIR/wm_close" "$WIN" || fail "could not close the window"
wait_exit "$pid" 15
[ "$EXIT_RC" = 0 ] || fail "closed in the results: exit status $EXIT_RC"
"$hisc" print >tables.txt || fail "tower.cfg does not load after the close"
n=$(grep -c "^0 [0-9]* climber [1-9]" tables.txt || true)
[ "$n" = 2 ] || fail "the score table holds $n entries of climber: $(grep '^0 ' tables.txt)"

# The X server lost in the results: status 1, the third entry kept.
play_climber
{ kill -KILL "$XVFB_PID"; wait "$XVFB_PID"; } 2>/dev/null || true
wait_exit "$pid" 20
[ "$EXIT_RC" = 1 ] || fail "the X server lost in the results: exit status $EXIT_RC: $(tail -3 log.txt | tr '\n' '|')"
grep -qxF "The display is gone: saving and leaving" log.txt || fail "the X server lost in the results: the log says not why"
n=$(climber_entries "after the X server was lost")
[ "$n" = 3 ] || fail "the X server lost in the results: the table holds $n entries of climber: $(grep '^0 ' tables.txt)"
echo "registered profile's results ok"
