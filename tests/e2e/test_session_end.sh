#!/bin/bash
# However a session ends, the settings file and the profile are saved as a close saves them:
# the X server gone (alone, and with SIGHUP at the same moment, as at a logout) in the menu and
# in a game; SIGTERM with the replay browser's folder selector open; SIGTERM followed by
# SIGKILL a second later; and SIGTERM at the box of a failed start-up ends the game.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_menu_test

started() { "$TOOLS_DIR/settings_dump" "$dir" | sed -n 's/^timesStarted //p'; }
profile_file="$dir/profiles/guest/guest.vkp"

# Marks the stored files old, so that a save shows as a newer time; prints the start count.
age_stored_files() {
    touch -d '2001-01-01' "$profile_file" "$dir/tower.cfg"
    started
}
# The start was counted and the profile stored. $1: the count before, $2: the case.
expect_saved() {
    [ "$(started)" = $(($1 + 1)) ] || fail "$2: timesStarted $(started), wanted $(($1 + 1))"
    [ -n "$(find "$profile_file" -newermt '2002-01-01')" ] || fail "$2: the profile was not stored"
}

# --- the X server gone: $1 menu or game, $2 "hup" to send SIGHUP at the same moment --------
display_lost() {
    local where=$1 hup=${2:-} n
    n=$(age_stored_files)
    start_to_menu "$dir"
    if [ "$where" = game ]; then
        start_classic_game
        wait_for_line "$dir/log.txt" 10 " play started" || fail "display lost in a game: no game"
    fi
    capture "$s/display_lost_${where}${hup:+_hup}.png"
    kill -KILL "$XVFB_PID"
    [ -n "$hup" ] && kill -HUP "$GAME_PID"
    wait_exit "$GAME_PID" 20
    local what="the X server killed in the $where${hup:+ with SIGHUP}"
    [ "$EXIT_RC" = 1 ] || fail "$what: exit status $EXIT_RC: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
    grep -qxF "The display is gone: saving and leaving" "$dir/log.txt" || fail "$what: the log says not why"
    [ "$(count "Saving config")" = 1 ] || fail "$what: saved $(count "Saving config") times"
    in_order "$dir/log.txt" "Saving config" "Saving profile 'guest'" "Done..." ||
        fail "$what: $(tail -6 "$dir/log.txt" | tr '\n' '|')"
    expect_saved "$n" "$what"
    echo "ok: $what"
    start_xvfb
}
for where in menu game; do
    display_lost "$where"
    display_lost "$where" hup
done

# --- SIGTERM with the replay browser's folder selector open --------------------------------
n=$(age_stored_files)
start_to_menu "$dir"
menu_to "Load Replay"
hold_until Return "  menu chose Load Replay"
wait_for_count "  browser in place" 15 || fail "the browser's panel did not come to rest"
tap_until F1 "  folder selector open"
capture_still "$s/folder_selector.png" 10 "400x400+120+40" || fail "the folder selector never held still"
kill -TERM "$GAME_PID"
wait_exit "$GAME_PID" 10
[ "$EXIT_RC" = 0 ] || fail "SIGTERM at the folder selector: exit status $EXIT_RC: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
# the saves come at once, while the selector is still open
in_order "$dir/log.txt" "  folder selector open" "Saving config" "Saving profile 'guest'" "  folder selector closed" \
    "Showing credits" "UNINIT" "Done..." || fail "SIGTERM at the folder selector: $(tail -12 "$dir/log.txt" | tr '\n' '|')"
expect_saved "$n" "SIGTERM at the folder selector"
echo "ok: SIGTERM at the folder selector"

# --- SIGTERM, then SIGKILL one second later, in the menu ------------------------------------
n=$(age_stored_files)
start_to_menu "$dir"
kill -TERM "$GAME_PID"
sleep 1
kill -KILL "$GAME_PID" 2>/dev/null || true
wait "$GAME_PID" 2>/dev/null || true
expect_saved "$n" "SIGTERM, SIGKILL a second later"
echo "ok: SIGTERM, then SIGKILL a second later: saved"

# --- SIGTERM at the box of a failed start-up ------------------------------------------------
bad=$(make_run_copy)
head -c 4096 "$dir/data/data.dat" >"$bad/data/data.dat"
(cd "$bad" && exec ./vorlaken >stdout.txt 2>&1) &
GAME_PID=$!
_cleanup_pids+=("$GAME_PID")
for i in $(seq 1 200); do
    box=$(xdotool search --class xmessage 2>/dev/null | head -1 || true)
    [ -n "$box" ] && break
    sleep 0.1
done
[ -n "$box" ] || fail "no box at the failed start-up: $(tail -3 "$bad/log.txt" | tr '\n' '|')"
capture "$s/failed_start_box.png"
kill -TERM "$GAME_PID"
wait_exit "$GAME_PID" 10
[ "$EXIT_RC" = 1 ] || fail "SIGTERM at the failed start-up's box: exit status $EXIT_RC"
[ -z "$(xdotool search --class xmessage 2>/dev/null || true)" ] || fail "the box outlived the game"
grep -qxF "Failed to load datafile." "$bad/stdout.txt" || fail "the box's text is lost: $(cat "$bad/stdout.txt")"
echo "ok: SIGTERM at the failed start-up's box"
