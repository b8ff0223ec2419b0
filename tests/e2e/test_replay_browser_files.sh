#!/usr/bin/env bash
# The replay browser's files in the window: Enter plays a replay and the browser comes
# back; Delete asks first (the preselected "no" keeps the file, Left and Enter delete it).
. "$(dirname "$0")/lib.sh"
start_xvfb
safe_path=$(no_xmessage_path)
shots=${VORLAKEN_SHOTS:-}

dir=$(make_run_copy)
capture() { import -window root "$dir/$1"; [ -n "$shots" ] && cp "$dir/$1" "$shots/" || true; }
count() { grep -cxF -- "$1" "$dir/log.txt" || true; }

# Listed by name: "..", bot_1 (a game of 7 s), bot_2, bot_4; another folder holds bot_5.
reps="$dir/profiles/guest/replays"
other="$dir/elsewhere"
mkdir -p "$reps" "$other" "$dir/bot"
(cd "$dir/bot" && "$TOOLS_DIR/bot" . 1 5 >games.txt) || fail "the bot failed"
for s in 1 2 4; do cp "$dir/bot/bot_$s.vkr" "$reps/"; done
cp "$dir/bot/bot_5.vkr" "$other/"
other=$(cd "$other" && pwd -P)

PATH="$safe_path" "$dir/vorlaken" >"$dir/stdout.txt" 2>&1 &
pid=$!
wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "no menu: $(tail -5 "$dir/log.txt")"
win=$(wait_window) || fail "no window"
pass_first_run
for i in 1 2 3 4; do press_key Down 0.2; sleep 0.4; done
press_key Return 0.2
wait_for_line "$dir/log.txt" 5 "   opening profiles/guest/replays/" || fail "the browser did not open"
sleep 1

# --- Enter plays the replay under the cursor, then the browser is back -----------------
press_key Down 0.2; sleep 0.4
capture on_file.png
press_key Return 0.2
wait_for_line "$dir/log.txt" 10 " play started" || fail "Enter did not play the replay"
sleep 2
capture playing.png
wait_for_line "$dir/log.txt" 20 "  replay ended after death" || fail "the replay did not play to its end"
# the played-back game's own results screen, which a key ends
sleep 1.5
capture replay_results.png
press_key x 0.2
sleep 2
capture browser_again.png
python3 - "$SOURCE_DIR/tests/e2e" "$dir/on_file.png" "$dir/browser_again.png" <<'PY' || fail "the browser did not come back after the replay"
import sys
sys.path.insert(0, sys.argv[1])
import capture_pixels as pixels
a, b = pixels.load(sys.argv[2]), pixels.load(sys.argv[3])
# the panel's frame and title rows are where they were
same = sum(1 for x in range(130, 510, 2) for y in range(20, 60, 2) if a.rgb(x, y) == b.rgb(x, y))
if same < 0.9 * 190 * 20:
    sys.exit("only %d of %d title pixels agree" % (same, 190 * 20))
PY

# --- Delete: "no" keeps the file, Left and Enter delete it ------------------------------
# (the browser opened again with its cursor on "..": the second line is bot_2)
press_key Down 0.2; sleep 0.4
press_key Down 0.2; sleep 0.4
press_key Delete 0.2; sleep 0.6
capture delete_box.png
press_key Return 0.2; sleep 0.6
[ -f "$reps/bot_2.vkr" ] || fail "the preselected button deleted the file"
press_key Delete 0.2; sleep 0.6
press_key Left 0.2; sleep 0.4
press_key Return 0.2; sleep 0.6
capture deleted.png
[ ! -e "$reps/bot_2.vkr" ] || fail "Delete, Left, Enter did not delete bot_2.vkr"
[ -f "$reps/bot_1.vkr" ] && [ -f "$reps/bot_4.vkr" ] || fail "another file went with it"

press_key Escape 0.2; sleep 1
exit_from_menu
for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the game did not end"; }
set +e; wait "$pid"; rc=$?; set -e
[ "$rc" = 0 ] || fail "exit status $rc"
echo "replay browser files ok"
