#!/usr/bin/env bash
# The game under a file-size limit of one block (ulimit -f 1): a write past it fails as on a
# full disk instead of killing the game. The log just stops growing, so every step here
# waits on the screen: the menu's cursor, the still pause screen, the box. A game quit from
# its pause screen shows the one box naming the profile it could not save (captured), the
# game ends normally from the menu, no temporary is left, the profile stays byte for byte
# and the settings (small enough to fit under the limit) read as before but for the count
# of starts.
. "$(dirname "$0")/lib.sh"
start_xvfb
safe_path=$(no_xmessage_path)
dir=$(make_run_copy)
first_start_and_exit "$dir"
stored() { (cd "$dir" && find profiles -type f -exec sha1sum {} + | sort -k2); }
before=$(stored)
grep -q "guest.vkp" <<<"$before" || fail "nothing stored: $before"
# the settings as the game reads them, but for the count of starts, which this start moves
settings() { "$TOOLS_DIR/settings_dump" "$dir" guest | grep -v "^timesStarted "; }
settings_before=$(settings) || fail "the first start stored no settings"

# Waits (up to $2 s) until the menu's cursor shows on row $1.
wait_cursor_on() {
    local i
    for i in $(seq 1 $((${2:-30} * 5))); do
        [ "$(cursor_row)" = "$1" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the game ended: exit $(wait "$pid"; echo $?)"
        sleep 0.2
    done
    fail "the menu's cursor is not on row $1"
}
# Presses $1 until the menu's texts change (the next menu, or no menu at all).
press_until_menu_changes() {
    local before i
    before=$(menu_sig)
    for i in 1 2 3 4 5; do
        press_key "$1" 0.2
        sleep 0.5
        [ "$(menu_sig)" != "$before" ] && return 0
    done
    fail "$1 changed nothing on the screen"
}
# Waits until two captures half a second apart are the same: a screen that has stopped.
wait_still() {
    local i
    xwd -root -silent >"$_e2e_tmp/a.xwd"
    for i in $(seq 1 60); do
        sleep 0.5
        xwd -root -silent >"$_e2e_tmp/b.xwd"
        cmp -s "$_e2e_tmp/a.xwd" "$_e2e_tmp/b.xwd" && return 0
        mv "$_e2e_tmp/b.xwd" "$_e2e_tmp/a.xwd"
    done
    fail "the screen never stopped moving"
}

(cd "$dir" && ulimit -f 1 && PATH="$safe_path" exec ./vorlaken) >"$_e2e_tmp/stdout.txt" 2>&1 &
pid=$!
_cleanup_pids+=("$pid")
win=$(wait_window) || fail "no window"
xdotool windowfocus "$win" 2>/dev/null || true
wait_cursor_on 0 60
# "Play Game", then "Classic Game": the game's picture has no menu
press_until_menu_changes Return
wait_cursor_on 0 10
press_until_menu_changes Return
sleep 1
press_key Escape 0.2
wait_still
press_key Escape 0.2
for i in $(seq 1 50); do
    import -window root "$_e2e_tmp/limit_box.png"
    box_shown "$_e2e_tmp/limit_box.png" && break
    kill -0 "$pid" 2>/dev/null || fail "the game ended at the game's end: exit $(wait "$pid"; echo $?)"
    sleep 0.2
done
box_shown "$_e2e_tmp/limit_box.png" || fail "no message box on the screen"
if [ -n "${VORLAKEN_SHOTS:-}" ]; then cp "$_e2e_tmp/limit_box.png" "$VORLAKEN_SHOTS/"; fi
press_key Return 0.2
wait_cursor_on 0 20
"$TOOLS_DIR/wm_close" "$win"
for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the close button did not end the game"; }
set +e; wait "$pid"; rc=$?; set -e
[ "$rc" = 0 ] || fail "exit $rc under the limit"

# the log stopped at the limit, its start whole
size=$(stat -c %s "$dir/log.txt")
[ "$size" -le 1024 ] || fail "the log grew past the limit: $size bytes"
head -1 "$dir/log.txt" | grep -q "^Vorlaken v.* - log file$" || fail "the log has no header: $(head -2 "$dir/log.txt")"
left=$(find "$dir" -name '*.tmp')
[ -z "$left" ] || fail "temporaries left: $left"
# the profile is larger than the limit: kept byte for byte; the settings file fits under it
# and may be saved anew, whole
after=$(stored)
[ "$before" = "$after" ] || fail "stored files changed under the limit: $(diff <(echo "$before") <(echo "$after"))"
settings_after=$(settings) || fail "the settings no longer load"
[ "$settings_before" = "$settings_after" ] ||
    fail "the settings changed: $(diff <(echo "$settings_before") <(echo "$settings_after"))"
echo "file-size limit ok"
