#!/bin/bash
# Games started from the menu: a classic game quit from the Escape pause comes back to
# the menu on "Play Game", where Enter, Enter starts the next; a custom game left to fall
# writes "last_game.vkr" with the chosen settings, and the check mode answers match.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_menu_test
"$TOOLS_DIR/settings_dump" "$dir" >"$dir/before.txt" || fail "the first start stored no settings"
val() { awk -v k="$1" '$1 == k { print $2 }' "$dir/before.txt"; }
start_to_menu "$dir"
bullet_on() { pixels find "$1" 334 $((280 + 24 * $2)) 356 $((303 + 24 * $2)) 255 220 80 30; }

# The menu shown again (up to 10 s) with its cursor on row $2 (capture $1).
wait_bullet() {
    local i
    for i in $(seq 1 50); do
        capture "$1"
        [ "$(bullet_on "$1" "$2")" -gt 5 ] && return 0
        sleep 0.2
    done
    return 1
}

goto_row 0; press_changes Return; hold_until Return "  menu chose Classic Game"   # Play Game, Classic Game
wait_for_line "$dir/log.txt" 10 " play started" || fail "no classic game from the menu"
quit_game_by_escape
wait_bullet "$s/menu_after_game.png" 0 || fail "the cursor is not on Play Game after a game"
start_classic_game
for i in $(seq 1 50); do [ "$(count ' play started')" = 2 ] && break; sleep 0.2; done
[ "$(count ' play started')" = 2 ] || fail "Enter, Enter did not start the next game"
quit_game_by_escape
wait_bullet "$s/menu_after_second_game.png" 0 || fail "the menu did not come back after the second game"

# a custom game: Speed one faster, Floors one shorter, Gravity one heavier
goto_row 0; press_changes Return          # Play Game
goto_row 1; press_changes Return          # Custom Game
goto_row 1; press_changes Right
goto_row 2; press_changes Left
goto_row 3; press_changes Left
capture "$s/custom_settings.png"
goto_row 0; hold_until Return "  menu chose Start Game"
for i in $(seq 1 50); do [ "$(count ' play started')" = 3 ] && break; sleep 0.2; done
[ "$(count ' new game selected')" = 3 ] || fail "the custom game did not start"
results=$(log_count "  results take keys") menus=$(log_count " replay_menu launched")
# climb until the tower moves on its own, then fall
play_until_death "$dir/log.txt" 2 || fail "the game never ended"
# the results, ended by a key (one the post-game menu ignores), then its "Main Menu"
wait_for_count "  results take keys" 20 "$results" || fail "no results after the custom game"
# the jump held at the end may have ended them already
[ "$(log_count " replay_menu launched")" -gt "$menus" ] || press_key x
wait_for_count " replay_menu launched" 15 "$menus" || fail "no post-game menu after the custom game"
hold_until Escape "  menu chose Main Menu"
# the fades take their time on a busy machine: look again for a while
wait_bullet "$s/after_fall.png" 0 || true
[ "$(count " play started")" = 3 ] || fail "another game started after the custom one"
[ "$(bullet_on "$s/after_fall.png" 0)" -gt 5 ] || fail "not back on Play Game after the custom game"
last="$dir/profiles/guest/replays/last_game.vkr"
[ -s "$last" ] || fail "no last_game.vkr"
report=$(cd "$dir" && ./vorlaken -check -all "profiles/guest/replays/last_game.vkr")
setting() { echo "$report" | sed -n "s:.*<$1>\(.*\)</$1>.*:\1:p"; }
sp=$(val start_speed) fs=$(val floor_size) gr=$(val gravity)
[ "$(setting start_speed)" = $((sp > 0 ? sp - 1 : 0)) ] || fail "start_speed $(setting start_speed), chosen from $sp"
[ "$(setting floor_size)" = $((fs < 4 ? fs + 1 : 4)) ] || fail "floor_size $(setting floor_size), chosen from $fs"
[ "$(setting gravity)" = $((gr < 2 ? gr + 1 : 2)) ] || fail "gravity $(setting gravity), chosen from $gr"
tiny=$(cd "$dir" && ./vorlaken -check -tiny "profiles/guest/replays/last_game.vkr")
echo "$tiny" | grep -q "<result>match</result>" || fail "-tiny does not match: $tiny"
echo "$report" > "$s/check_report.xml"
echo "ok: classic games from the menu, a custom game checked"
