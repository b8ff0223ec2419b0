#!/bin/bash
# A start-up that fails once the profile is loaded ("No characters available.": the
# characters folder is empty) stores nothing, whichever way its box ends: SIGTERM at the box,
# or the box answered (and the one after it). tower.cfg and the profile stay as they were,
# byte for byte, the start not counted.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb

# Every stored file of the copy: path and contents.
stored() { (cd "$dir" && find tower.cfg profiles -type f -print0 | sort -z | xargs -0 sha256sum); }

# SIGTERM at the box: the game and its box end.
end_by_term() {
    kill -TERM "$pid"
    wait_exit "$pid" 20
}
# Each box answered as it comes, until the game has ended.
end_by_answer() {
    local xm
    while kill -0 "$pid" 2>/dev/null; do
        xm=$(wait_message_box "$pid" 5) || continue
        close_message_box "$xm"
    done
    wait_exit "$pid" 20
}

for end in term answer; do
    what="the failed start-up's box ended by $end"
    dir=$(make_run_copy)
    (cd "$dir" && "$TOOLS_DIR/write_config" 0 climber && "$TOOLS_DIR/make_profile" climber) ||
        fail "could not make climber"
    rm -rf "${dir:?}/characters/"*
    before=$(stored)
    : >"$dir/log.txt"
    GAME_LOG="$dir/log.txt" mark_log
    # xmessage on the PATH: the box is a window of its own
    (cd "$dir" && exec ./vorlaken >stdout.txt 2>&1) &
    pid=$!
    _cleanup_pids+=("$pid")
    wait_for_line "$dir/log.txt" 30 " *** no characters available" || fail "$what: $(tail -4 "$dir/log.txt" | tr '\n' '|')"
    grep -qxF " loading 'climber'" "$dir/log.txt" || fail "$what: climber was not loaded first"
    xm=$(wait_message_box "$pid") || fail "$what: no box on the screen"
    capture_still "$dir/box.png" || fail "$what: the box never held still"
    "end_by_$end"
    [ "$EXIT_RC" = 1 ] || fail "$what: exit status $EXIT_RC: $(tail -4 "$dir/log.txt" | tr '\n' '|')"
    [ -z "$(xdotool search --class xmessage 2>/dev/null || true)" ] || fail "$what: a box outlived the game"
    grep -qF "No characters available." "$dir/stdout.txt" "$dir/log.txt" ||
        fail "$what: the box's text is lost: $(cat "$dir/stdout.txt")"
    grep -qx "Saving config\|Saving profile .*\|  saving config and scores" "$dir/log.txt" &&
        fail "$what: stored: $(grep "Saving\|saving" "$dir/log.txt" | tr '\n' '|')"
    [ "$(stored)" = "$before" ] || fail "$what: the stored files changed: $(diff <(echo "$before") <(stored) | tr '\n' '|')"
    echo "ok: $what: nothing stored"
done
