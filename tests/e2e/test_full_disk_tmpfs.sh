#!/usr/bin/env bash
# The game on a disk filled to the brim (a small tmpfs, where the machine lets us mount one):
# start, play, quit; every file stored before stays byte for byte.
. "$(dirname "$0")/lib.sh"
mnt=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-full.XXXXXX")
size_kb=$(( $(du -sk "$RUN_DIR" | cut -f1) + 2048 ))
if [ "$(id -u)" != 0 ] || ! mount -t tmpfs -o size=${size_kb}k tmpfs "$mnt" 2>/dev/null; then
    rmdir "$mnt"
    echo "skipped: no tmpfs can be mounted here"
    exit 0
fi
after_stop() { cd /; umount "$mnt" 2>/dev/null; rmdir "$mnt" 2>/dev/null; }
start_xvfb
safe_path=$(no_xmessage_path)
dir="$mnt/run"
cp -a "$RUN_DIR"/. "$dir"/
# past the first start: no first-run dialog over the menu
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"

one_game() { # plays one game to its end and closes the game
    (cd "$dir" && PATH="$safe_path" exec "$dir/vorlaken") >"$mnt/../vorlaken-full-stdout.$$" 2>&1 &
    pid=$!
    wait_for_line "$dir/log.txt" 60 "MAIN MENU LOOP" || { kill "$pid"; fail "no menu"; }
    win=$(wait_window) || { kill "$pid"; fail "no window"; }
    sleep 1
    start_classic_game
    wait_for_line "$dir/log.txt" 10 " play started" || { kill "$pid"; fail "no game"; }
    play_until_death "$dir/log.txt" || { kill "$pid"; fail "the game did not end"; }
    sleep 2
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
# fill the disk to the last byte
dd if=/dev/zero of="$mnt/filler" bs=64k >/dev/null 2>&1 || true
dd if=/dev/zero of="$mnt/filler2" bs=1 >/dev/null 2>&1 || true
rm -f "$dir/log.txt"
one_game
rm -f "$mnt/../vorlaken-full-stdout.$$"
[ "$rc" = 0 ] || fail "game on a full disk: exit $rc"
after=$(stored)
[ "$before" = "$after" ] || fail "stored files changed on a full disk: $(diff <(echo "$before") <(echo "$after"))"
echo "full disk ok"
