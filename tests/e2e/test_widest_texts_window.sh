#!/bin/bash
# The widest names and values a player can make (handles of 31 W's, 8-digit scores, a
# saved replay file of the longest name and file name, the save form's file name from a
# 10-digit score) stay inside their panels: each
# screen is captured once with short texts and once with the widest, and the two captures
# must be the same outside the panel's inside, where the texts belong.
. "$SOURCE_DIR/tests/e2e/lib.sh"

probe="$BUILD_DIR/tests/profile_screens_probe"
[ -x "$probe" ] || fail "missing $probe"
start_xvfb
dir=$(make_run_copy)
shots="${VORLAKEN_SHOTS:-$dir}"

run_probe() {   # folder, words...; leaves the pid in $pid
    local at=$1; shift
    rm -f "$at/probe.txt"
    (cd "$at" && exec "$probe" "$dir/data/data.dat" "$@" >probe.txt 2>probe.err) &
    pid=$!
    _cleanup_pids+=("$pid")
    wait_for_line "$at/probe.txt" 10 "ready" || fail "probe did not start: $(cat "$at/probe.err")"
    win=$(wait_window) || fail "no probe window"
}
finish_probe() {   # folder, what
    wait_for_line "$1/probe.txt" 10 "done" || fail "$2 did not end: $(cat "$1/probe.txt")"
    wait "$pid" || fail "$2: exit status $?"
}
# Captures into $shots/$1 once the screen has stopped moving: three equal captures in a
# row, a fifth of a second apart (longer than the entry cursor's blink).
settled() {
    local i same=0
    import -window root "$shots/$1"
    for i in $(seq 1 100); do
        sleep 0.2
        import -window root "$shots/.next.png"
        if [ "$(pixels diff "$shots/$1" "$shots/.next.png" | cut -d' ' -f1)" = 0 ]; then
            same=$((same + 1))
            [ $same -ge 2 ] && { rm -f "$shots/.next.png"; return 0; }
        else
            same=0
        fi
        mv "$shots/.next.png" "$shots/$1"
    done
    fail "$1: the screen did not settle"
}
# The two captures agree outside the boxes (x0 y0 x1 y1, inclusive).
same_outside() {
    local a=$1 b=$2; shift 2
    local n
    n=$(pixels diff_outside "$shots/$a" "$shots/$b" "$@" | cut -d' ' -f1)
    [ "$n" = 0 ] || fail "$b: $n pixels differ from $a outside the panel ($*)"
}
# A fresh profiles folder per run, so both runs start alike.
fresh() { rm -rf "${dir:?}/$1"; mkdir -p "$dir/$1"; echo "$dir/$1"; }

widths=$(cd "$dir" && "$probe" "$dir/data/data.dat" none | grep '^panels')
message_w=$(echo "$widths" | sed 's/.*message_w=\([0-9]*\).*/\1/')
sheet_w=$(echo "$widths" | sed 's/.*sheet_w=\([0-9]*\).*/\1/')
[ "$message_w" -gt 0 ] && [ "$sheet_w" -gt 0 ] || fail "no panel sizes: $widths"

# --- the high-score sheet: fifteen full tables --------------------------------------
for kind in short widest; do
    at=$(fresh "scores_$kind")
    run_probe "$at" scores $kind
    settled "scores_$kind.png"
    press_key Escape 0.15
    finish_probe "$at" "the high-score viewer"
done
# The sheet stands from x 500 - width (see hisc_sheet_x), its frame 10 px wide.
sx=$((500 - sheet_w))
same_outside scores_short.png scores_widest.png $((sx + 10)) 0 $((sx + sheet_w - 11)) 479

# --- the chooser, and the questions on its long row ---------------------------------
row_of() { grep '^rows=' "$1/probe.txt" | tail -1 | sed 's/^rows=//' | tr ',' '\n' | grep -nvx -e CREATE.* -e guest | head -1 | cut -d: -f1 | awk '{print $1 - 1}'; }
for kind in short widest; do
    at=$(fresh "chooser_$kind")
    run_probe "$at" chooser 1 $kind
    settled "chooser_$kind.png"
    n=$(row_of "$at")
    for i in $(seq 1 "$n"); do press_key Down 0.1; done
    press_key Delete 0.1
    settled "delete_$kind.png"
    press_key Right 0.1              # No
    press_key Return 0.15
    press_key Return 0.15            # load it
    settled "changed_$kind.png"
    press_key Return 0.15
    finish_probe "$at" "the chooser"
done
# Rows from x 146 to the scroll bar at 395; the cursor row differs, the rest is alike.
same_outside chooser_short.png chooser_widest.png 146 82 393 479
mx=103   # where the message box stands
same_outside delete_short.png delete_widest.png $((mx + 10)) 0 $((mx + message_w - 11)) 479
same_outside changed_short.png changed_widest.png $((mx + 10)) 0 $((mx + message_w - 11)) 479

# --- the first-run dialog's welcome --------------------------------------------------
for kind in short widest; do
    at=$(fresh "first_$kind")
    run_probe "$at" first-run
    if [ $kind = widest ]; then xdotool type --delay 30 "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"; else xdotool type --delay 30 "anna"; fi
    press_key Return 0.15
    settled "welcome_$kind.png"
    press_key Return 0.15
    finish_probe "$at" "the first-run dialog"
done
same_outside welcome_short.png welcome_widest.png $((mx + 10)) 0 $((mx + message_w - 11)) 479

# --- the replay browser's details ----------------------------------------------------
for kind in short widest; do
    at=$(fresh "details_$kind")
    run_probe "$at" details $kind
    wait_for_line "$at/probe.txt" 10 "drawn" || fail "no details drawn"
    settled "details_$kind.png"
    press_key Escape 0.15
    finish_probe "$at" "the details"
done
# Inside the details' frame: x 125 to 514, rows 335 to 419.
same_outside details_short.png details_widest.png 126 336 513 418
# --- the post-game save form: the file name it suggests from the widest handle and a ------
# 10-digit score, with the entry's cursor after it
for kind in short widest; do
    at=$(fresh "form_$kind")
    run_probe "$at" save-form $kind
    wait_for_line "$at/probe.txt" 10 "form" || fail "no save form"
    # the entry is open once its cursor blinks on the file name's row
    for i in $(seq 1 100); do
        import -window root "$shots/.a.png"
        sleep 0.1
        import -window root "$shots/.b.png"
        [ "$(pixels changed "$shots/.a.png" "$shots/.b.png" 140 250 639 267 0)" -gt 0 ] && break
        [ "$i" = 100 ] && fail "no cursor blinking on the file name's row"
    done
    mv "$shots/.b.png" "$shots/form_$kind.png"
    rm -f "$shots/.a.png"
    press_key Escape 0.15
    finish_probe "$at" "the save form"
done
# The boxes' insides: x 140 to 479, rows 210 to 227, 250 to 267 and 290 to 307; their grey
# frames around them stay as the short texts leave them.
same_outside form_short.png form_widest.png 140 210 479 227 140 250 479 267 140 290 479 307
n=$(pixels changed "$shots/form_short.png" "$shots/form_widest.png" 400 250 479 267 0)
[ "$n" -gt 50 ] || fail "the widest file name does not reach the box's right ($n pixels)"

# --- a saved replay file of the longest name, file name and values, in the browser ------
# (the save form's longest: a name of 30, the longest comment, a file name of 255 bytes)
for kind in short widest; do
    at=$(fresh "browse_$kind")
    mkdir -p "$at/replays"
    (cd "$at" && "$probe" "$dir/data/data.dat" replay-file "$SOURCE_DIR/tests/golden/climb_7001.vkr" \
        replays $kind >saved.txt 2>&1) || fail "could not save the $kind replay: $(cat "$at/saved.txt")"
    grep -q "^saved 0 " "$at/saved.txt" || fail "the $kind replay was not saved: $(cat "$at/saved.txt")"
    ls "$at/replays" >"$at/files.txt"
    run_probe "$at" browse replays $kind
    wait_for_line "$at/probe.txt" 10 "browsing" || fail "no browser"
    press_key Down 0.1               # from ".." to the replay
    settled "browse_$kind.png"
    press_key Escape 0.15
    finish_probe "$at" "the browser"
done
[ "$(wc -L <"$dir/browse_widest/files.txt")" = 255 ] || fail "the widest file name is not 255 bytes: $(cat "$dir/browse_widest/files.txt")"
# The panel rests at (120, 29): the list's inside x 126 to 414, rows 60 to 328 (the cursor's
# row, the file's name), the details' inside x 126 to 513, rows 340 to 422.
same_outside browse_short.png browse_widest.png 126 60 414 328 126 340 513 422
# The widest details are drawn: the name line, the replay's name and the score's digits.
n=$(pixels changed "$shots/browse_short.png" "$shots/browse_widest.png" 126 340 513 422 0)
[ "$n" -gt 300 ] || fail "the widest details hardly differ from the short ones ($n pixels)"
echo "ok: the widest texts stay inside their panels"
