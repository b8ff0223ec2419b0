#!/usr/bin/env bash
# A whole game played in the window, the somersaulting player at the walls included, to the
# results and out through the close button; under the sanitizer build any undefined
# behaviour on the way stops the game and fails the test.
. "$(dirname "$0")/lib.sh"
start_window_test
# past the first start: no first-run dialog over the menu
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"
(cd "$dir" && PATH="$safe_path" exec "$dir/vorlaken") >"$dir/stdout.txt" 2>&1 &
pid=$!
wait_for_line "$dir/log.txt" 60 "MAIN MENU LOOP" || fail "no menu: $(tail -5 "$dir/log.txt")"
win=$(wait_window) || fail "no window"
sleep 1
start_classic_game
wait_for_line "$dir/log.txt" 10 " play started" || fail "no game started"
play_until_death "$dir/log.txt" || fail "the game did not end: $(tail -5 "$dir/log.txt")"
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the game stopped: $(tail -20 "$dir/stdout.txt")"
"$TOOLS_DIR/wm_close" "$win"
for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the close button did not end the game"; }
set +e; wait "$pid"; rc=$?; set -e
! grep -qE "AddressSanitizer|runtime error:" "$dir/stdout.txt" || fail "sanitizer report: $(grep -m3 -E "runtime error:|AddressSanitizer" "$dir/stdout.txt")"
[ "$rc" = 0 ] || fail "exit $rc: $(tail -5 "$dir/stdout.txt")"
[ -f "$dir/profiles/guest/replays/last_game.vkr" ] || fail "no last_game.vkr"
echo "whole game ok"
