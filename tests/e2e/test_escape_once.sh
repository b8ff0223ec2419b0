#!/usr/bin/env bash
# One press acts once: Escape held on the Escape pause screen quits the game, and the menu
# behind it (where Escape leads to "Exit") does not read the same press.
. "$(dirname "$0")/lib.sh"
start_window_test

first_game_from_menu
hold_until Escape "  game paused with esc"
# Escape pressed and held well past the game's end
xdotool keydown Escape
wait_for_line "$dir/log.txt" 3 "  game quit from esc pause" || { xdotool keyup Escape; fail "Escape did not quit"; }
sleep 1.5
alive=0
kill -0 "$pid" 2>/dev/null && alive=1
xdotool keyup Escape
[ "$alive" = 1 ] || fail "the held Escape that quit the game also ended the program"
# the menu takes a fresh press: the release did not end the program
hold_until Escape "  menu on Exit"
kill -0 "$pid" 2>/dev/null || fail "the program ended on the release of Escape"
# fresh presses in the menu end the program
exit_from_menu
for i in $(seq 1 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "a fresh Escape in the menu did not end the program"; }
wait "$pid" || true
echo "escape once ok"
