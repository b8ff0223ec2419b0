#!/usr/bin/env bash
# Links planted in the run folder pointing outside it, through the real binary: at log.txt
# (to a file outside, then dangling) and at the next two screenshot names (dangling, and to
# a file outside). The game starts, F1 in the main menu saves its picture at the next free
# name as a file of its own, the game ends normally, and nothing outside the run folder is
# emptied, written or made. The log is not written through the link, so every step waits on
# the screen: the menu's cursor, the screenshot file.
. "$(dirname "$0")/lib.sh"
start_xvfb
safe_path=$(no_xmessage_path)
dir=$(make_run_copy)
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"
outside=$(mktemp -d "$_e2e_tmp/outside.XXXXXX")

# Waits (up to $1 s) until the main menu shows its cursor on the first row.
wait_menu() {
    local i
    for i in $(seq 1 $(($1 * 5))); do
        [ "$(cursor_row)" = 0 ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "$what: the game ended"
        sleep 0.2
    done
    fail "$what: no main menu"
}

for log in file dangling; do
    what="log.txt linked to a $log outside"
    rm -rf "$dir/log.txt" "$dir/screenshots" "$outside"/*
    printf 'kept as it was\n' >"$outside/victim.txt"
    printf 'a picture of its own\n' >"$outside/picture.png"
    case $log in
    file) ln -s "$outside/victim.txt" "$dir/log.txt" ;;
    dangling) ln -s "$outside/made.txt" "$dir/log.txt" ;;
    esac
    mkdir "$dir/screenshots"
    ln -s "$outside/shot.png" "$dir/screenshots/vorlaken_0000.png"
    ln -s "$outside/picture.png" "$dir/screenshots/vorlaken_0001.png"
    (cd "$dir" && PATH="$safe_path" exec ./vorlaken) >"$_e2e_tmp/stdout.txt" 2>&1 &
    pid=$!
    _cleanup_pids+=("$pid")
    win=$(wait_window) || fail "$what: no window"
    xdotool windowfocus "$win" 2>/dev/null || true
    wait_menu 60
    # F1 is read once a pass: held until the picture is there
    for i in 1 2 3 4 5; do
        press_key F1 0.3
        wait_whole_png "$dir/screenshots/vorlaken_0002.png" && break
    done
    wait_whole_png "$dir/screenshots/vorlaken_0002.png" || fail "$what: no screenshot at the next free name"
    "$TOOLS_DIR/wm_close" "$win"
    for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$what: the close button did not end the game"; }
    set +e; wait "$pid"; rc=$?; set -e
    [ "$rc" = 0 ] || fail "$what: exit $rc"

    [ "$(cat "$outside/victim.txt")" = "kept as it was" ] || fail "$what: the file outside was changed"
    [ "$(cat "$outside/picture.png")" = "a picture of its own" ] || fail "$what: a picture went through a link"
    made=$(cd "$outside" && ls | grep -vxE "victim.txt|picture.png" || true)
    [ -z "$made" ] || fail "$what: files made outside: $made"
    for f in "$dir/log.txt" "$dir/screenshots/vorlaken_0000.png" "$dir/screenshots/vorlaken_0001.png"; do
        [ -L "$f" ] || fail "$what: $f is no longer the link"
    done
    [ -f "$dir/screenshots/vorlaken_0002.png" ] && [ ! -L "$dir/screenshots/vorlaken_0002.png" ] ||
        fail "$what: the screenshot is not a file of its own"
    if [ -n "${VORLAKEN_SHOTS:-}" ]; then cp "$dir/screenshots/vorlaken_0002.png" "$VORLAKEN_SHOTS/planted_links_$log.png"; fi
done
echo "planted links ok"
