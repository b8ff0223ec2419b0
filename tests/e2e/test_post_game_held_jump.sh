#!/usr/bin/env bash
# A held jump does not act in the post-game menu: held through the fall, it leaves the
# results as they are until let go; pressed again, it ends them and, held on through 5 s of
# the menu, starts no new game; let go, the menu takes keys again. The tables are out of the
# game's reach, so the results ask for no initials.
. "$(dirname "$0")/lib.sh"
hisc="$BUILD_DIR/tests/hisc_tool"
[ -x "$hisc" ] || fail "missing hisc_tool"
start_window_test
(cd "$dir" && "$hisc" full) || fail "could not write full tables"

first_game_from_menu
# jump held from here on; the arrows climb until the tower takes the player
xdotool keydown space
fell=0
for round in $(seq 1 40); do
    for k in Right Left; do
        xdotool keydown $k
        for t in $(seq 1 12); do
            sleep 0.1
            [ "$(log_count "  player falls")" -gt 0 ] && { fell=1; break; }
        done
        xdotool keyup $k
        [ "$fell" = 1 ] && break 2
    done
done
[ "$fell" = 1 ] || { xdotool keyup space; fail "the player never fell"; }
wait_for_count " player did not qualify for highscore" 30 ||
    { xdotool keyup space; fail "no results: $(tail -3 "$dir/log.txt" | tr '\n' '|')"; }
wait_for_count "  results take keys" 15 || { xdotool keyup space; fail "the results take no keys"; }
sleep 2
[ "$(log_count " replay_menu launched")" = 0 ] || { xdotool keyup space; fail "the jump held through the fall ended the results"; }
xdotool keyup space
wait_for_count "  held keys let go" 10 || fail "the results never saw the jump let go"
xdotool keydown space
wait_for_count " replay_menu launched" 30 ||
    { xdotool keyup space; fail "a fresh jump did not end the results: $(tail -3 "$dir/log.txt" | tr '\n' '|')"; }
sleep 5
capture held.png
[ "$(log_count "  play again selected")" = 0 ] || { xdotool keyup space; fail "the held jump chose Play Again"; }
[ "$(log_count " play started")" = 1 ] || { xdotool keyup space; fail "the held jump started a new game"; }
[ "$(log_count "  menu chose *")" = 2 ] || { xdotool keyup space; fail "the held jump chose in the post-game menu"; }
xdotool keyup space
# the menu shows while the key is held: its panel over the darkened results
pixel_check "$dir/held.png" <<'PY' || fail "no post-game menu on screen while the jump was held"
import sys
from pixels import load
img = load(sys.argv[1])
sys.exit(0 if img.luma(450, 260) > 500 and img.luma(600, 250) < 300 else 1)
PY
# let go, a fresh press acts
hold_until Down "  menu on Watch Replay"
[ "$(log_count " play started")" = 1 ] || fail "a new game started after the release"
kill "$pid" 2>/dev/null || true
echo "held jump in the post-game menu ok"
