#!/bin/bash
# The window's close button inside a sub-menu ends the menu: the credits, "Done..." and
# status 0, nothing chosen. Then a game whose replay folder cannot be made (the profile's
# "replays" is a plain file) still ends and comes back to the menu (the "Failed to save
# replay." box itself is test_results_game's).
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_menu_test
start_to_menu "$dir"

goto_row 5; press_changes Return          # Options
press_changes Return                      # GFX Options
"$TOOLS_DIR/wm_close" "$WIN"
wait_for_line "$dir/log.txt" 5 "Showing credits" || fail "no credits after the close button"
capture "$s/credits_after_close.png"
wait_exit "$GAME_PID" 10
[ "$EXIT_RC" = 0 ] || fail "exit status $EXIT_RC"
tail -1 "$dir/log.txt" | grep -qx "Done..." || fail "the log does not end with Done..."
grep -q "selected" "$dir/log.txt" && fail "a menu code ran: $(grep selected "$dir/log.txt")"

# the replay folder is a plain file
rm -rf "$dir/profiles/guest/replays"
echo "not a folder" >"$dir/profiles/guest/replays"
start_to_menu "$dir"
start_classic_game
wait_for_line "$dir/log.txt" 10 " play started" || fail "no game"
# climb a little so the tower moves, then fall
play_until_death "$dir/log.txt" 0 || fail "the game never ended"
sleep 1.5
capture "$s/save_failed.png"
[ "$(count " play started")" = 1 ] || fail "another game started after the first"
[ -f "$dir/profiles/guest/replays" ] || fail "the plain file was replaced"
echo "ok: close in a sub-menu, a game without its replay folder"
kill "$GAME_PID" 2>/dev/null || true
