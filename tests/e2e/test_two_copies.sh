#!/bin/bash
# Two copies in one run folder: the second start says the game is already running there and
# ends with status 1, touching none of the first one's files, its log included, with and
# without a display; SIGTERM at its box ends it and the box. Check mode still runs beside the
# game and leaves its log alone. The lock goes with the game:
# once it has ended, or been killed, the next start runs.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_window_test
first_start_and_exit "$dir"
s="$dir/shots"; mkdir -p "$s"

# every file but the second copies' own output: path, size, contents
snapshot() {
    (cd "$dir" && find . -path ./shots -prune -o -path ./second -prune -o -type f -print0 | sort -z |
        xargs -0 sha256sum; find . -path ./shots -prune -o -path ./second -prune -o -print | sort)
}
mkdir -p "$dir/second"
start_game_safe
wait_for_line "$dir/log.txt" 20 "available ad spots." || fail "the ad thread never ended"
# the game at rest: its log still for a second
for i in $(seq 1 20); do
    a=$(cksum <"$dir/log.txt"); sleep 1; [ "$a" = "$(cksum <"$dir/log.txt")" ] && break
done
cp "$dir/log.txt" "$dir/second/log.before"
before=$(snapshot)
for display in "$DISPLAY" ""; do
    set +e
    (cd "$dir" && DISPLAY=$display PATH="$safe_path" exec ./vorlaken >second/out.txt 2>&1)
    rc=$?
    set -e
    [ "$rc" = 1 ] || fail "second copy (DISPLAY='$display') ended with status $rc: $(cat "$dir/second/out.txt")"
    grep -qF "Vorlaken is already running in this folder." "$dir/second/out.txt" ||
        fail "second copy (DISPLAY='$display') showed no box: $(cat "$dir/second/out.txt")"
    after=$(snapshot)
    [ "$after" = "$before" ] || fail "the second copy changed files: $(diff <(echo "$before") <(echo "$after") | head)
$(diff "$dir/second/log.before" "$dir/log.txt" | head)"
done
kill -0 "$pid" || fail "the first game ended"
capture "$s/first_game_after_second.png"

# check mode beside it: its report, status 0
golden="$SOURCE_DIR/tests/golden/climb_7001.vkr"
set +e
report=$(cd "$dir" && env -u DISPLAY ./vorlaken -check -tiny "$golden")
rc=$?
set -e
[ "$rc" = 0 ] && [[ "$report" == *"<result>match</result>"* ]] || fail "check beside the game: rc=$rc $report"
kill -0 "$pid" || fail "the first game ended after the check"
cmp -s "$dir/second/log.before" "$dir/log.txt" ||
    fail "the check beside the game changed its log: $(diff "$dir/second/log.before" "$dir/log.txt" | head)"

# the second copy's box as the player sees it; SIGTERM to that copy ends it and its box
if command -v xmessage >/dev/null; then
    (cd "$dir" && exec ./vorlaken >second/box_out.txt 2>&1) &
    second=$!
    _cleanup_pids+=("$second")
    xm=$(wait_message_box "$second") || fail "the second copy showed no box: $(cat "$dir/second/box_out.txt")"
    w=$(xdotool search --class xmessage | head -1)
    geo=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }')
    # the first game's menu moves on around the box
    capture_still "$s/second_copy_box.png" 10 "$geo" || fail "the second copy's box never held still"
    kill -TERM "$second"
    wait_exit "$second" 10
    [ "$EXIT_RC" = 1 ] || fail "SIGTERM at the second copy's box: exit status $EXIT_RC"
    kill -0 "$xm" 2>/dev/null && fail "the box outlived the second copy"
    for i in $(seq 1 50); do
        [ -z "$(xdotool search --class xmessage 2>/dev/null || true)" ] && break
        sleep 0.1
    done
    [ -z "$(xdotool search --class xmessage 2>/dev/null || true)" ] || fail "a box window is left on the screen"
    # the box's text stays readable once nobody answered it
    grep -qF "Vorlaken is already running in this folder." "$dir/second/box_out.txt" ||
        fail "the box's text is lost: $(cat "$dir/second/box_out.txt")"
    [ "$(snapshot)" = "$before" ] || fail "the second copy with its box changed files"
    kill -0 "$pid" || fail "the first game ended with the second copy's box"
fi

# a killed game leaves no lock behind (the first start's end let this game start)
kill -KILL "$pid"; wait "$pid" 2>/dev/null || true
start_game_safe
exit_from_menu "$dir/log.txt"
expect_game_ends "the game after the kill did not end from the menu"
echo "ok: the second copy refused, files unchanged; check beside the game; no lock after an end or a kill"
