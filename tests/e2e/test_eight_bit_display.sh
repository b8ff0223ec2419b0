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
grep -qzF "Set the display to 16 bits per pixel or more
and start the game again." "$dir/stdout.txt" || fail "the box does not say what to do: $(cat "$dir/stdout.txt")"
in_order "$dir/log.txt" "Setting windowed mode 640x480" " *** 8-bit display refused" \
    "* Failed to initialize the game *" "UNINIT" "Exiting Allegro" "Done..." || fail "not the refusal's log"
grep -qxF "Saving config" "$dir/log.txt" && fail "a refused start saved its settings"
[ ! -e "$dir/tower.cfg" ] && [ ! -e "$dir/profiles" ] || fail "a refused start wrote files: $(ls "$dir")"

# --- the same box from xmessage, as a player sees it -------------------------------------
# xmessage grows no wider than a cap set by the screen and cuts lines past it; the cap is
# measured here with a line far too long, which this test's own xmessage shows.
xmessage -buttons OK:101 "$(printf '%0120d' 0)" >/dev/null 2>&1 &
probe=$!
_cleanup_pids+=("$probe")
box_width() {   # the width of the xmessage window shown, once there is one
    local i w
    for i in $(seq 1 100); do
        w=$(xwininfo -root -tree | awk '/"xmessage": \("xmessage"/ { split($(NF-1), a, "x"); print a[1]; exit }')
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
    done
    return 1
}
cap=$(box_width) || fail "no xmessage window for the long line"
kill "$probe"; wait "$probe" 2>/dev/null || true
for i in $(seq 1 50); do xwininfo -root -tree | grep -q '"xmessage"' || break; sleep 0.1; done

dir=$(make_run_copy)
"$dir/vorlaken" >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
pid=$!
_cleanup_pids+=("$pid")
w=$(box_width) || fail "no box shown: $(tail -3 "$dir/log.txt")"
geo=$(xwininfo -root -tree | awk '/"xmessage": \("xmessage"/ { print $(NF-1); exit }')
# captured once it holds still with its text drawn
for i in $(seq 1 50); do
    capture_still eight_bit_box.png 10 || fail "the box did not hold still"
    pixel_check "$dir/eight_bit_box.png" "$geo" <<'PY' && break
import re, sys
import pixels
img = pixels.load(sys.argv[1])
w, h, x0, y0 = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", sys.argv[2]).groups())
dark = sum(1 for y in range(y0 + 5, y0 + h - 5) for x in range(x0 + 20, x0 + w - 5) if max(img.rgb(x, y)) < 60)
sys.exit(0 if dark > 500 else 1)
PY
    [ "$i" = 50 ] && fail "the box shows no text"
done
echo "the box is $w px wide, xmessage's widest $cap px"
[ "$w" -lt "$cap" ] || fail "the box is as wide as xmessage goes ($w px): a line is cut"
# Each box's OK button, under its text at the left, closes it; "Failed to initialize the
# game." follows the first.
click_ok() {
    local geo bw bh bx by
    geo=$(xwininfo -root -tree | awk '/"xmessage": \("xmessage"/ { print $(NF-1); exit }')
    [ -n "$geo" ] || return 0
    read -r bw bh bx by <<<"$(echo "$geo" | tr 'x+' '  ')"
    xdotool mousemove $((bx + 16)) $((by + bh - 12)) sleep 0.2 mousedown 1 sleep 0.1 mouseup 1
}
for i in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || break
    click_ok
    sleep 0.5
done
wait_exit "$pid" 10
[ "$EXIT_RC" = 1 ] || fail "exit status $EXIT_RC after the box: $(tail -3 "$dir/log.txt")"
grep -qF "8 bits per pixel" "$dir/stdout.txt" && fail "the box answered as if xmessage had failed"
echo "ok: an 8-bit display refused with its box"
