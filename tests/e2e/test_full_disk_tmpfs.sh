#!/usr/bin/env bash
# The game on a disk filled to the brim (a small tmpfs, where the machine lets us mount one):
# start, play to the end of the results, where one message box names what could not be
# saved and why (captured; the log on another disk says what), then quit; every file stored before
# stays byte for byte.
. "$(dirname "$0")/lib.sh"
mnt=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-full.XXXXXX")
size_kb=$(( $(du -sck "$RUN_DIR/vorlaken" "$RUN_DIR/data" "$RUN_DIR/characters" | tail -1 | cut -f1) + 2048 ))
if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=${size_kb}k tmpfs "$mnt" 2>/dev/null; then
    rmdir "$mnt"
    echo "skipped: no tmpfs can be mounted here"
    exit 0
fi
after_stop() { cd /; umount "$mnt/run/log.txt" 2>/dev/null; umount "$mnt" 2>/dev/null; rmdir "$mnt" 2>/dev/null; }
start_xvfb
safe_path=$(no_xmessage_path)
dir="$mnt/run"
copy_install_into "$dir"
# past the first start: no first-run dialog over the menu
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"

one_game() { # plays one game to its end ($1 = box: through the results to the box) and closes the game
    : >"$dir/log.txt"   # the last game's lines must not answer the waits below
    (cd "$dir" && PATH="$safe_path" exec "$dir/vorlaken") >"$mnt/../vorlaken-full-stdout.$$" 2>&1 &
    pid=$!
    wait_for_line "$dir/log.txt" 60 "MAIN MENU LOOP" || { kill "$pid"; fail "no menu"; }
    win=$(wait_window) || { kill "$pid"; fail "no window"; }
    sleep 1
    start_classic_game
    wait_for_line "$dir/log.txt" 10 " play started" || { kill "$pid"; fail "no game"; }
    play_until_death "$dir/log.txt" || { kill "$pid"; fail "the game did not end"; }
    if [ "${1:-}" = box ]; then
        wait_for_line "$dir/log.txt" 10 " player qualified for highscore" ||
            wait_for_line "$dir/log.txt" 1 " player did not qualify for highscore" || { kill "$pid"; fail "no results"; }
        sleep 2
        # a guest's place in the tables ends with three initials, else a key ends the screen
        if grep -qxF " player qualified for highscore" "$dir/log.txt"; then
            xdotool type --delay 60 xyz
        else   # a press lost on a slow machine is pressed again
            for i in 1 2 3; do press_key Return 0.2; wait_for_line "$dir/log.txt" 3 " *** not saved:" && break; done
        fi
        wait_for_line "$dir/log.txt" 15 " *** not saved:" || { kill "$pid"; fail "no failed save reported: $(tail -5 "$dir/log.txt")"; }
        for i in $(seq 1 50); do
            import -window root "$_e2e_tmp/full_disk_box.png"
            box_shown "$_e2e_tmp/full_disk_box.png" && break
            sleep 0.2
        done
        box_shown "$_e2e_tmp/full_disk_box.png" || { kill "$pid"; fail "no message box on the screen"; }
        grep -qF "replay_menu launched" "$dir/log.txt" && { kill "$pid"; fail "the post-game menu came before the box"; }
    else
        sleep 2
    fi
    "$TOOLS_DIR/wm_close" "$win"
    for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the close button did not end the game"; }
    set +e; wait "$pid"; rc=$?; set -e
}
stored() { (cd "$dir" && find tower.cfg profiles -type f ! -name '*.tmp' -exec sha1sum {} + | sort -k2); }

one_game
[ "$rc" = 0 ] || fail "first game: exit $rc"
before=$(stored)
grep -q "guest.vkp" <<<"$before" && grep -q "last_game.vkr" <<<"$before" || fail "nothing stored: $before"
# the log goes to another disk, so that it tells what happened (a file mounted over it: the
# game writes no log through a link); then fill the disk to the last byte
: >"$dir/log.txt"
: >"$_e2e_tmp/log.txt"
mount --bind "$_e2e_tmp/log.txt" "$dir/log.txt" || fail "the log cannot be put on another disk"
dd if=/dev/zero of="$mnt/filler" bs=64k >/dev/null 2>&1 || true
dd if=/dev/zero of="$mnt/filler2" bs=1 >/dev/null 2>&1 || true
one_game box
rm -f "$mnt/../vorlaken-full-stdout.$$"
[ "$rc" = 0 ] || fail "game on a full disk: exit $rc"
# one box, after the saves of the settings too; none of them kept
[ "$(grep -c " \*\*\* not saved:" "$dir/log.txt")" = 1 ] || fail "not one failed-save report: $(grep "not saved" "$dir/log.txt")"
for what in last_game.vkr profile "settings and high scores"; do
    grep " \*\*\* not saved:" "$dir/log.txt" | grep -qF "$what" || fail "the box does not name $what: $(grep "not saved" "$dir/log.txt")"
done
# and says why, in the system's words
grep -qxF " *** because: No space left on device" "$dir/log.txt" ||
    fail "the box does not say why: $(grep -A1 "not saved" "$dir/log.txt")"
in_order "$dir/log.txt" "  saving config and scores" "$(grep " \*\*\* not saved:" "$dir/log.txt")" ||
    fail "the box came before the settings were tried"
if [ -n "${VORLAKEN_SHOTS:-}" ]; then cp "$_e2e_tmp/full_disk_box.png" "$VORLAKEN_SHOTS/"; fi
after=$(stored)
[ "$before" = "$after" ] || fail "stored files changed on a full disk: $(diff <(echo "$before") <(echo "$after"))"
echo "full disk ok"
