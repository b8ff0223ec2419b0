#!/usr/bin/env bash
# A last profile whose file is there but cannot be read (a FIFO, a folder, no read
# permission) is named in a box with the system's reason; the start goes on with the guest
# and the file stays as it is. With the boxes on standard output for each kind, then as a
# window (captured).
. "$(dirname "$0")/lib.sh"
start_window_test
base=$(make_run_copy)
(cd "$base" && "$TOOLS_DIR/write_config" 0 alice) || fail "write_config failed"
mkdir -p "$base/profiles/alice"
file=profiles/alice/alice.vkp

# starts a copy of the base in $dir with alice's file planted as $1
plant() {
    dir=$(mktemp -d "$_e2e_tmp/run.XXXXXX")
    cp -a "$base"/. "$dir"/
    case $1 in
    fifo) mkfifo "$dir/$file" ;;
    folder) mkdir -p "$dir/$file/inside" ;;
    unreadable) (cd "$dir" && "$TOOLS_DIR/make_profile" alice) && chmod 000 "$dir/$file" ;;
    esac
}

kinds="fifo:not a regular file|folder:Is a directory"
if [ "$(id -u)" = 0 ]; then
    echo "note: run as root, which reads any file: the no-permission case is left out"
else
    kinds="$kinds|unreadable:Permission denied"
fi
IFS='|' read -ra cases <<<"$kinds"
for c in "${cases[@]}"; do
    kind=${c%%:*}
    want="$file: ${c#*:}"
    plant "$kind"
    before=$(stat -c '%i %F %a' "$dir/$file")
    start_game_safe
    kill -TERM "$pid"
    wait_exit "$pid" 20
    [ "$EXIT_RC" = 0 ] || fail "$kind: exit status $EXIT_RC"
    # the text of a box goes to standard output, which is whole once the game has ended
    grep -qxF "The profile 'alice' cannot be read." "$dir/stdout.txt" || fail "$kind: no box: $(cat "$dir/stdout.txt")"
    in_order "$dir/stdout.txt" "The profile 'alice' cannot be read." "$want" \
        "The game starts with the profile 'guest'." || fail "$kind: the box does not name the file and why: $(cat "$dir/stdout.txt")"
    grep -qxF "  $want" "$dir/log.txt" || fail "$kind: the log does not say why: $(grep -A4 'Loading profile' "$dir/log.txt")"
    grep -qxF " created profile 'guest'" "$dir/log.txt" || fail "$kind: not started with the guest"
    [ "$(stat -c '%i %F %a' "$dir/$file")" = "$before" ] || fail "$kind: alice's file was touched"
    echo "$kind: box and log name the file and why"
done

# as the player sees it: the box over the loading screen, then the menu
if command -v xmessage >/dev/null; then
    plant fifo
    : >"$dir/log.txt"
    GAME_LOG="$dir/log.txt" mark_log
    (cd "$dir" && exec ./vorlaken >stdout2.txt 2>&1) &
    pid=$!
    _cleanup_pids+=("$pid")
    capture_message_box "$pid" unreadable_last_profile_box.png
    wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "no menu after the box: $(tail -3 "$dir/log.txt")"
    kill -TERM "$pid"
    wait_exit "$pid" 20
    [ "$EXIT_RC" = 0 ] || fail "window start: exit status $EXIT_RC"
fi
echo "unreadable last profile box ok"
