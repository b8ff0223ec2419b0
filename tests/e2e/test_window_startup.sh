#!/usr/bin/env bash
# A first start under Xvfb: the start-up sequence in the log, then the window's
# close button ends the program through the shutdown.
. "$(dirname "$0")/lib.sh"
start_window_test
PATH="$safe_path" "$dir/vorlaken" >"$dir/stdout.txt" 2>&1 &
pid=$!
wait_for_line "$dir/log.txt" 30 "Welcome to Vorlaken" || fail "start-up did not finish: $(cat "$dir/log.txt")"
win=$(wait_window) || fail "no window"
sleep 3.5   # past the loading wait
"$TOOLS_DIR/wm_close" "$win"
for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "close button did not end the game"; }
set +e; wait "$pid"; rc=$?; set -e
[ "$rc" = 0 ] || fail "exit status $rc after the close button: $(tail -5 "$dir/log.txt")"

in_order "$dir/log.txt" \
    "Vorlaken v1.5.1 - log file" "----------------------------" \
    "Game started with the following commands:" "Working directory is:" "" "INIT GAME" \
    "Creating hiscore tables" "Initiating controls" "Loading config file" " *** failed" \
    "Resetting to default config" "Game started 1 times" "Setting windowed mode 640x480" \
    "Loading loader" "Putting QFN Logo on screen" "Setting focus modes" "Setting focus callbacks" \
    "Installing timers" "Installing keyboard" "Installing sound" "Installing joystick/gamepad" \
    "Reserving memory" "Loading data" "Initiating player" "Checking profile directory" \
    "Checking available profiles" "Loading profile" " loading 'guest'" \
    "Checking available characters" "Loading SFX" " loading sounds" " sfx15.dat loaded" \
    "Getting sounds from data file" "Releasing ogg datafile." "Setting menu values" "Cleaning up" \
    "Welcome to Vorlaken" "" "UNINIT" "Saving config" "Saving profile 'guest'" \
    "Freeing sound memory" "Freeing custom character memory" "Unloading datafile" \
    "Free buffer memory" "Free highscore tables" "Free player" "Exiting Allegro" "" "Done..." \
    || fail "log order: $(cat "$dir/log.txt")"
[ -f "$dir/tower.cfg" ] || fail "tower.cfg not saved at shutdown"
# The screen's handle is logged as the line's 32-bit number, not a 64-bit address.
shown=$(sed -n 's/^Graphics mode set\. (screen = \(-\?[0-9]\+\))$/\1/p' "$dir/log.txt")
[ -n "$shown" ] && [ "$shown" -ge -2147483648 ] && [ "$shown" -le 2147483647 ] \
    || fail "screen handle line: $(grep -F "Graphics mode set" "$dir/log.txt")"
[ -f "$dir/profiles/guest/guest.vkp" ] || fail "guest profile not created"

# A second start counts 2 and finds the guest profile.
rm "$dir/log.txt"
PATH="$safe_path" "$dir/vorlaken" >/dev/null 2>&1 &
pid=$!
wait_for_line "$dir/log.txt" 30 "Welcome to Vorlaken" || fail "second start did not finish"
grep -qxF "Game started 2 times" "$dir/log.txt" || fail "start count not kept"
! grep -qF " profile not found" "$dir/log.txt" || fail "guest profile not found on second start"
win=$(wait_window) || fail "no window"
"$TOOLS_DIR/wm_close" "$win"
set +e; wait "$pid"; rc=$?; set -e
[ "$rc" = 0 ] || fail "second start: exit $rc"

# --- a missing main data file --------------------------------------------------
dir=$(make_run_copy)
rm "$dir/data/data.dat"
set +e
PATH="$safe_path" "$(command -v timeout)" 30 "$dir/vorlaken" >"$dir/stdout.txt" 2>&1; rc=$?
set -e
[ "$rc" = 1 ] || fail "missing data.dat: exit $rc"
grep -qF "Failed to load datafile." "$dir/stdout.txt" || fail "datafile message missing: $(cat "$dir/stdout.txt")"
grep -qxF "* Failed to initialize the game *" "$dir/log.txt" || fail "failure line missing"
grep -qxF "Cleaning up Allegro" "$dir/log.txt" || fail "cleanup line missing"
echo "window start-up ok"
