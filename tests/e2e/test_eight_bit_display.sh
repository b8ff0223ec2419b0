#!/usr/bin/env bash
# An X display of 256 colours: the start is refused with a box that says why, the program
# ends with status 1 through its shutdown, without a crash and without saving.
. "$(dirname "$0")/lib.sh"
start_xvfb 8
xdpyinfo | grep -q "depth of root window: *8 planes" || fail "the display is not 8-bit: $(xdpyinfo | grep depth)"
safe_path=$(no_xmessage_path)   # the boxes' texts go to stdout
dir=$(make_run_copy)

PATH="$safe_path" "$dir/vorlaken" >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
pid=$!
_cleanup_pids+=("$pid")
wait_exit "$pid" 60
[ "$EXIT_RC" != timeout ] || fail "the game did not end: $(tail -3 "$dir/log.txt")"
[ "$EXIT_RC" = 1 ] || fail "exit status $EXIT_RC: $(tail -5 "$dir/log.txt") $(tail -3 "$dir/stderr.txt")"
grep -q "signal" "$dir/stderr.txt" "$dir/stdout.txt" && fail "a crash: $(cat "$dir/stderr.txt")"
grep -qF "this one shows 256 (8 bits per pixel)." "$dir/stdout.txt" || fail "no box saying why: $(cat "$dir/stdout.txt")"
grep -qF "Set the display to 16 bits per pixel or more and start the game again." "$dir/stdout.txt" ||
    fail "the box does not say what to do"
in_order "$dir/log.txt" "Setting windowed mode 640x480" " *** 8-bit display refused" \
    "* Failed to initialize the game *" "UNINIT" "Exiting Allegro" "Done..." || fail "not the refusal's log"
grep -qxF "Saving config" "$dir/log.txt" && fail "a refused start saved its settings"
[ ! -e "$dir/tower.cfg" ] && [ ! -e "$dir/profiles" ] || fail "a refused start wrote files: $(ls "$dir")"
echo "ok: an 8-bit display refused with its box"
