#!/usr/bin/env bash
# A last profile whose file reads but holds a damaged record (one byte changed) is named in a
# box with the file, the copy its bytes are kept in ("<file>.bad") and the profile the game
# starts with, the guest; the start goes on to the menu as the guest. With the box on
# standard output, then as a window (captured, then answered). A file holding another
# profile's whole record (a folder copied and renamed) is refused the same way, its box
# saying whose record it holds.
. "$(dirname "$0")/lib.sh"
start_window_test
base=$dir
(cd "$base" && "$TOOLS_DIR/write_config" 0 bob && "$TOOLS_DIR/make_profile" bob) || fail "could not make bob"
file=profiles/bob/bob.vkp
python3 - "$base/$file" <<'PY'
import sys
b = bytearray(open(sys.argv[1], "rb").read())
b[100] ^= 0x5A   # inside the record, under its checksum
open(sys.argv[1], "wb").write(bytes(b))
PY
damaged="$_e2e_tmp/damaged.vkp"
cp "$base/$file" "$damaged"

# a copy of the base in $dir
fresh() {
    dir=$(mktemp -d "$_e2e_tmp/run.XXXXXX")
    cp -a "$base"/. "$dir"/
}
# After the start: bob's bytes kept aside as they were, the game on as the guest.
expect_started_as_guest() {
    local what=$1
    grep -qxF " damaged profile kept as \"$file.bad\"" "$dir/log.txt" || fail "$what: the log says not where: $(grep -A4 'Loading profile' "$dir/log.txt")"
    cmp -s "$dir/$file.bad" "$damaged" || fail "$what: $file.bad does not hold the damaged bytes"
    grep -qxF " created profile 'guest'" "$dir/log.txt" || fail "$what: not started with the guest"
    grep -qxF "MAIN MENU LOOP" "$dir/log.txt" || fail "$what: no menu"
}

# --- the box's text, on standard output ------------------------------------------------------
fresh
start_game_safe
kill -TERM "$pid"
wait_exit "$pid" 20
[ "$EXIT_RC" = 0 ] || fail "exit status $EXIT_RC"
# the text of a box goes to standard output, which is whole once the game has ended
in_order "$dir/stdout.txt" "The profile 'bob' is damaged." "$file" "Its bytes are kept as \"$file.bad\"." \
    "The game starts with the profile 'guest'." || fail "the box does not name the file, its copy and the guest: $(cat "$dir/stdout.txt")"
expect_started_as_guest "boxes on standard output"
"$TOOLS_DIR/settings_dump" "$dir" | grep -qx "lastProfile guest" || fail "the guest was not stored as the last profile"
echo "ok: the box names the file, its copy and the guest"

# --- a folder copied and renamed: its file holds bob's whole record, refused all the same ----
# The box says whose record it is, not that it is damaged; bob's own files and the copy's
# bytes stay as they were.
fresh
mkdir "$dir/profiles/bobby"
(cd "$dir" && rm -rf profiles/bob && "$TOOLS_DIR/make_profile" bob) || fail "could not make a whole bob"
cp "$dir/profiles/bob/bob.vkp" "$dir/profiles/bobby/bobby.vkp"
cp "$dir/profiles/bob/bob.vkp" "$_e2e_tmp/whole_bob.vkp"
(cd "$dir" && "$TOOLS_DIR/write_config" 0 bobby) || fail "could not make bobby the last profile"
start_game_safe
kill -TERM "$pid"
wait_exit "$pid" 20
[ "$EXIT_RC" = 0 ] || fail "copied folder: exit status $EXIT_RC"
copy=profiles/bobby/bobby.vkp
in_order "$dir/stdout.txt" "The file of the profile 'bobby' holds the profile 'bob'." "$copy" \
    "Its bytes are kept as \"$copy.bad\"." "The game starts with the profile 'guest'." ||
    fail "the box does not say whose record the file holds: $(cat "$dir/stdout.txt")"
grep -qF "is damaged" "$dir/stdout.txt" && fail "a whole record of another profile is called damaged: $(cat "$dir/stdout.txt")"
grep -qxF " profile file \"$copy\" holds another profile's record" "$dir/log.txt" || fail "copied folder: no log line"
cmp -s "$dir/$copy" "$_e2e_tmp/whole_bob.vkp" || fail "the copied folder's file changed"
cmp -s "$dir/$copy.bad" "$_e2e_tmp/whole_bob.vkp" || fail "$copy.bad does not hold its bytes"
cmp -s "$dir/profiles/bob/bob.vkp" "$_e2e_tmp/whole_bob.vkp" || fail "bob's own file changed"
grep -qxF " created profile 'guest'" "$dir/log.txt" || fail "copied folder: not started with the guest"
echo "ok: a folder copied and renamed is refused, the box naming whose record it holds"

# --- as the player sees it: the box over the loading screen, answered, then the menu --------
if command -v xmessage >/dev/null; then
    fresh
    : >"$dir/log.txt"
    GAME_LOG="$dir/log.txt" mark_log
    (cd "$dir" && exec ./vorlaken >stdout.txt 2>&1) &
    pid=$!
    _cleanup_pids+=("$pid")
    xm=$(wait_message_box "$pid") || fail "no box: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
    w=$(xdotool search --class xmessage | head -1)
    geo=$(xwininfo -id "$w" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }')
    capture_still damaged_last_profile_box.png 10 "$geo" || fail "the box never held still"
    # Return on its OK, as a player answers it; again when a busy machine lost the press
    for i in 1 2 3 4 5; do
        xdotool windowfocus "$w" 2>/dev/null || true
        xdotool key Return
        for t in $(seq 1 30); do kill -0 "$xm" 2>/dev/null || break 2; sleep 0.1; done
    done
    kill -0 "$xm" 2>/dev/null && fail "Return did not answer the box"
    wait_for_line "$dir/log.txt" 30 "MAIN MENU LOOP" || fail "no menu after the box: $(tail -3 "$dir/log.txt")"
    expect_started_as_guest "window start"
    exit_from_menu
    wait_exit "$pid" 20
    [ "$EXIT_RC" = 0 ] || fail "window start: exit status $EXIT_RC"
    # an answered box leaves no text behind
    grep -qF "is damaged." "$dir/stdout.txt" && fail "the box was not answered: $(cat "$dir/stdout.txt")"
    grep -qxF "Saving profile 'guest'" "$dir/log.txt" || fail "window start: the guest was not saved"
fi
echo "damaged last profile box ok"
