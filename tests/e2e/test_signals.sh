#!/bin/bash
# SIGTERM, SIGINT and SIGHUP in the menu, in a game and at the results end the game as the
# close button does: the credits, the shutdown's saves (the settings file counts the start,
# the profile is stored), "Done..." and status 0. Started with them (and SIGQUIT) ignored,
# as a background job or nohup starts it, the game ignores them and plays on.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_menu_test

started() { "$TOOLS_DIR/settings_dump" "$dir" | sed -n 's/^timesStarted //p'; }
profile_file="$dir/profiles/guest/guest.vkp"

# $1 signal, $2 where it is sent: menu, game or results
signal_ends_the_game() {
    local sig=$1 where=$2 n
    n=$(started)
    touch -d '2001-01-01' "$profile_file" "$dir/tower.cfg"
    start_to_menu "$dir"
    case $where in
        game)
            start_classic_game
            wait_for_line "$dir/log.txt" 10 " play started" || fail "$sig in a game: no game"
            sleep 1 ;;
        results)
            start_classic_game
            play_until_death "$dir/log.txt" 0 || fail "$sig at the results: the game never ended"
            wait_for_line "$dir/log.txt" 15 "  results take keys" || fail "$sig: no results" ;;
    esac
    capture "$s/${sig}_${where}_before.png"
    kill -"$sig" "$GAME_PID"
    wait_exit "$GAME_PID" 20
    [ "$EXIT_RC" = 0 ] || fail "$sig in the $where: exit status $EXIT_RC: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
    grep -qxF "Showing credits" "$dir/log.txt" || fail "$sig in the $where: no credits"
    grep -qxF "Saving profile 'guest'" "$dir/log.txt" || fail "$sig in the $where: no profile saved"
    tail -1 "$dir/log.txt" | grep -qx "Done..." || fail "$sig in the $where: the log does not end with Done..."
    [ "$(started)" = $((n + 1)) ] || fail "$sig in the $where: timesStarted $(started), wanted $((n + 1))"
    [ -n "$(find "$profile_file" -newermt '2002-01-01')" ] ||
        fail "$sig in the $where: the profile file was not stored"
    echo "ok: $sig in the $where"
}

for where in menu game results; do
    for sig in TERM INT HUP; do
        signal_ends_the_game "$sig" "$where"
    done
done

# inherited as ignored: nothing happens, in the menu and in a game; the game then ends as usual
: >"$dir/log.txt"
LOG_FROM=0
(cd "$dir" && trap '' INT QUIT TERM HUP && exec ./vorlaken >stdout.txt 2>&1) &
GAME_PID=$!
_cleanup_pids+=("$GAME_PID")
wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "ignored: no menu"
WIN=$(wait_window) || fail "ignored: no window"
xdotool windowfocus "$WIN" 2>/dev/null || true
sleep 1
for sig in INT QUIT TERM HUP; do kill -"$sig" "$GAME_PID"; done
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "ignored signals in the menu ended the game: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
start_classic_game
wait_for_line "$dir/log.txt" 10 " play started" || fail "ignored: no game after the signals"
for sig in INT QUIT TERM HUP; do kill -"$sig" "$GAME_PID"; done
play_until_death "$dir/log.txt" 0 || fail "ignored: the game never ended"
wait_for_line "$dir/log.txt" 15 "  results take keys" || fail "ignored: no results"
for sig in INT QUIT TERM HUP; do kill -"$sig" "$GAME_PID"; done
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "ignored signals at the results ended the game"
capture "$s/ignored_results.png"
"$TOOLS_DIR/wm_close" "$WIN"
wait_exit "$GAME_PID" 20
[ "$EXIT_RC" = 0 ] || fail "ignored: exit status $EXIT_RC after the close button"
tail -1 "$dir/log.txt" | grep -qx "Done..." || fail "ignored: the log does not end with Done..."
grep -q "Shutting down Allegro" "$dir/stdout.txt" && fail "the library's signal handler ran"
echo "ok: signals ended the game as a close does; inherited as ignored, they change nothing"
