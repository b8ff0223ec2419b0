#!/usr/bin/env bash
# A guest profile that cannot be read (a folder in its file's place) stops the start with a
# box that names the file and the system's reason, before "Failed to initialize the game.".
# Once with the message boxes on standard output, once as a window (captured).
. "$(dirname "$0")/lib.sh"
start_window_test
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"
mkdir -p "$dir/profiles/guest/guest.vkp/inside"
want="profiles/guest/guest.vkp: Is a directory"

set +e
(cd "$dir" && timeout 60 env PATH="$safe_path" ./vorlaken >stdout.txt 2>&1); rc=$?
set -e
[ "$rc" = 1 ] || fail "exit status $rc: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
grep -qxF "Failed create profile." "$dir/stdout.txt" || fail "no profile box: $(cat "$dir/stdout.txt")"
grep -qxF "$want" "$dir/stdout.txt" || fail "the box does not name the file and why: $(cat "$dir/stdout.txt")"
in_order "$dir/stdout.txt" "Failed create profile." "$want" "Failed to initialize the game." ||
    fail "the boxes out of order: $(cat "$dir/stdout.txt")"
grep -qxF "  $want" "$dir/log.txt" || fail "the log does not say why: $(tail -5 "$dir/log.txt")"
[ -d "$dir/profiles/guest/guest.vkp/inside" ] || fail "the folder in the profile's place was touched"

# as the player sees it
if command -v xmessage >/dev/null; then
    (cd "$dir" && exec ./vorlaken >stdout2.txt 2>&1) &
    pid=$!
    _cleanup_pids+=("$pid")
    capture_message_box "$pid" unreadable_guest_box.png
    xm=$(wait_message_box "$pid") || fail "no second box"   # "Failed to initialize the game."
    close_message_box "$xm"
    wait_exit "$pid" 20
    [ "$EXIT_RC" = 1 ] || fail "window start: exit status $EXIT_RC"
fi
echo "unreadable guest box ok"
