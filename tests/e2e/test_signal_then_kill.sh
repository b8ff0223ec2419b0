#!/bin/bash
# SIGTERM followed by SIGKILL 0.2 s later, as a session manager or a service stop sends them:
# what a close stores is on disk before the kill, in a game just started and at the results
# of a registered profile whose game went into the tables (its entry stored too).
. "$SOURCE_DIR/tests/e2e/lib.sh"

hisc="$TOOLS_DIR/hisc_tool"
[ -x "$hisc" ] || fail "missing hisc_tool"
start_xvfb
safe_path=$(no_xmessage_path)
dir=$(make_run_copy)
s="$dir/shots"; mkdir -p "$s"
started() { "$TOOLS_DIR/settings_dump" "$dir" | sed -n 's/^timesStarted //p'; }

# The sender's 0.2 s between its signals is the case itself, no wait on the machine.
term_then_kill() {
    kill -TERM "$1"
    sleep 0.2
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
# Marks the stored files old, so that a save shows as a newer time. $@: the files.
age() { touch -d '2001-01-01' "$@"; }
stored_since_aged() { [ -n "$(find "$1" -newermt '2002-01-01')" ]; }
# After the kill: the start counted ($1 the count before the run), the settings file and
# profile $2 stored again, the saves logged. $3: the case.
expect_stored() {
    local n=$1 handle=$2 what=$3 file="$dir/profiles/$2/$2.vkp"
    [ "$(started)" = $((n + 1)) ] || fail "$what: timesStarted $(started), wanted $((n + 1)): $(tail -4 "$dir/log.txt" | tr '\n' '|')"
    stored_since_aged "$dir/tower.cfg" || fail "$what: the settings file was not stored again"
    stored_since_aged "$file" || fail "$what: the profile file was not stored again"
    in_order "$dir/log.txt" "Saving config" "Saving profile '$handle'" ||
        fail "$what: the saves were not logged: $(tail -6 "$dir/log.txt" | tr '\n' '|')"
    "$TOOLS_DIR/settings_dump" "$dir" "$handle" >/dev/null || fail "$what: the profile does not load"
}

# --- in a game, the moment it has started ----------------------------------------------------
first_start_and_exit "$dir"
n=$(started)
age "$dir/tower.cfg" "$dir/profiles/guest/guest.vkp"
start_to_menu "$dir"
start_classic_game
wait_for_line "$dir/log.txt" 10 " play started" || fail "in a game: no game"
term_then_kill "$GAME_PID"
expect_stored "$n" guest "SIGTERM in a game, SIGKILL 0.2 s later"
echo "ok: SIGTERM in a game, SIGKILL 0.2 s later: start counted, settings and profile stored"

# --- at the results of a registered profile that went into the tables -----------------------
rm -rf "$dir/profiles" "$dir/tower.cfg" "$dir/log.txt"
(cd "$dir" && "$hisc" zero) || fail "could not write empty tables"
# the first start makes the profile through the first-run dialog
first_start_as climber

# climber is the last profile: a plain start plays as him
start_climber() {
    n=$(started)
    : >"$dir/log.txt"
    LOG_FROM=0
    (cd "$dir" && PATH="$safe_path" exec ./vorlaken >stdout.txt 2>&1) &
    pid=$!
    _cleanup_pids+=("$pid")
    wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "no menu: $(tail -5 "$dir/log.txt")"
    WIN=$(wait_window) || fail "no window"
    xdotool windowfocus "$WIN" 2>/dev/null || true
    start_classic_game
    wait_for_line "$dir/log.txt" 10 " play started" || fail "no game"
}
# a game stopped before its results entered nothing
fresh_start() { :; }
scored_game start_climber
wait_for_line "$dir/log.txt" 90 " player qualified for highscore" || fail "no qualified game: $(tail -5 "$dir/log.txt")"
wait_for_count "  results take keys" 15 || fail "the results take no keys: $(tail -5 "$dir/log.txt")"
# what the game's end stored so far is old from here on
age "$dir/tower.cfg" "$dir/profiles/climber/climber.vkp"
capture "$s/results_before_signal.png"
term_then_kill "$pid"
expect_stored "$n" climber "SIGTERM at the results, SIGKILL 0.2 s later"
(cd "$dir" && "$hisc" print) >"$dir/tables.txt" || fail "tower.cfg does not load after the kill"
grep -qx "0 1 climber [1-9][0-9]*" "$dir/tables.txt" ||
    fail "the kill lost climber's entry: $(grep '^0 ' "$dir/tables.txt" | tr '\n' '|')"
echo "ok: SIGTERM at the results, SIGKILL 0.2 s later: start counted, settings, profile and entry stored"
