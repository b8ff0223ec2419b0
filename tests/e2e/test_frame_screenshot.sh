#!/bin/bash
# F1 writes the next numbered screenshot: an opaque 640x480 PNG, in a folder made when missing.
. "$SOURCE_DIR/tests/e2e/lib.sh"

run=$(make_run_copy)
start_xvfb
cd "$run"
rm -rf screenshots
./vorlaken >out.txt 2>&1 &
game=$!
_cleanup_pids+=("$game")

wait_for_line log.txt 30 "MAIN MENU LOOP" || fail "the menu never started; log: $(tail -5 log.txt)"
win=$(wait_window) || fail "no window"
pass_first_run
xdotool windowfocus "$win" 2>/dev/null || true
sleep 0.5

press_key F1 0.6
shot=screenshots/vorlaken_0000.png
wait_whole_png "$shot" || fail "F1 wrote no $shot"
sleep 0.3

# Holding F1 takes one screenshot, not one per frame.
[ "$(ls screenshots | wc -l)" = 1 ] || fail "one press wrote $(ls screenshots | wc -l) files"
[ "$(identify -format '%w %h' "$shot")" = "640 480" ] || fail "not 640x480"
# PNG colour type at byte 25: 2 is RGB without alpha, 6 would carry the transparent alpha.
ctype=$(od -An -tu1 -j25 -N1 "$shot" | tr -d ' ')
[ "$ctype" = 2 ] || fail "PNG colour type $ctype, not opaque RGB"
# Not an empty picture.
maxv=$(/usr/bin/convert "$shot" -format '%[fx:int(255*maxima+.5)]' info:)
[ "$maxv" -gt 0 ] || fail "the screenshot is black"

# A second press gets the next number.
press_key F1 0.3
wait_whole_png screenshots/vorlaken_0001.png || fail "a second F1 wrote no vorlaken_0001.png"

kill "$game" 2>/dev/null || true
echo "ok: opaque 640x480 screenshots, numbered"
