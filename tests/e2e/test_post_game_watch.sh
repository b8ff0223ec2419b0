#!/usr/bin/env bash
# The post-game replay menu's Watch Replay: the game just played runs (held Right runs it
# fast) and the menu comes back over the same background; Main Menu leaves it.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/post_game_lib.sh"
start_window_test

play_to_post_game_menu
capture post_game.png
menu_to "Watch Replay"
# --- Watch Replay plays the game (held Right runs it fast) and comes back ----------------
results=$(log_count "  results take keys")
hold_until Return "  menu chose Watch Replay"
wait_for_line "$dir/log.txt" 5 "  view replay selected" || fail "Watch Replay was not chosen"
wait_for_count " play started" 10 1 || fail "the replay did not start"
capture watching.png
xdotool keydown Right
wait_for_line "$dir/log.txt" 30 "  replay ended after death" || { xdotool keyup Right; fail "the replay did not end"; }
xdotool keyup Right
# a played-back game's own results screen, which a key ends
wait_for_count "  results take keys" 15 "$results" || fail "no results after the replay"
capture replay_results.png
press_key x 0.2
# back in the post-game menu once it takes a key again
hold_until Up "  menu on *"
hold_until Down "  menu on Watch Replay"
capture back_in_menu.png
[ "$(count " replay_menu launched")" = 1 ] || fail "the menu was launched anew"
pixel_check "$dir/post_game.png" "$dir/back_in_menu.png" <<'PY' || fail "not back in the post-game menu"
import sys
import pixels
a, b = pixels.load(sys.argv[1]), pixels.load(sys.argv[2])
same = sum(1 for x in range(130, 540, 2) for y in range(150, 300, 2) if a.rgb(x, y) == b.rgb(x, y))
if same < 0.9 * 205 * 75:
    sys.exit("panel pixels alike: %d" % same)
PY

# Main Menu, then the exit
menu_to "Main Menu"
hold_until Return "  menu chose Main Menu"
wait_for_line "$dir/log.txt" 10 " freeing custom data" || fail "Main Menu did not end the game: $(tail -3 "$dir/log.txt")"
capture main_menu.png
# no new game: the game's data freed, back in the main menu
[ "$(count " play started")" = 2 ] || fail "Main Menu started a game"
tail -1 "$dir/log.txt" | grep -qxF " freeing custom data" || fail "Main Menu did not end the game: $(tail -3 "$dir/log.txt")"
"$TOOLS_DIR/wm_close" "$win"
expect_game_ends "the close button did not end the game"
echo "post-game watch ok"
