#!/usr/bin/env bash
# The post-game replay menu in the window: a guest's game, climbed with held keys and
# dropped by the scroll, ends in the menu over the darkened last picture (every even row
# and column black outside the panel and the summary band). Save Replay as "Climber" with
# the comment "first try" writes the file named from the results, which re-simulates; a
# second save asks to overwrite and its preselected "no" keeps the file.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/post_game_lib.sh"
start_window_test
reps="$dir/profiles/guest/replays"

play_to_post_game_menu
capture post_game.png

pixel_check "$dir/post_game.png" <<'PY' || fail "the post-game menu's background is not the darkened pattern"
import sys
import pixels
img = pixels.load(sys.argv[1])
def in_panel(x, y):   # the menu's panel at (120, 140), with its rim
    return 115 <= x <= 560 and 135 <= y <= 310
lit_even = kept = 0
for y in range(22, 480):
    for x in range(640):
        if in_panel(x, y):
            continue
        v = img.rgb(x, y)
        if x % 2 == 0 or y % 2 == 0:
            lit_even += v != (0, 0, 0)
        else:
            kept += max(v) > 20
print("even pixels lit: %d, odd pixels showing the picture: %d" % (lit_even, kept))
if lit_even or kept < 20000:
    sys.exit(1)
# the panel: light, over the middle
inside = [img.luma(x, y) for x in range(140, 540, 3) for y in range(150, 300, 3)]
if sum(inside) / len(inside) < 300:
    sys.exit("no light panel")
PY

# --- Save Replay as the guest: name, the suggested file name, a comment -----------------
open_save_form
xdotool type --delay 80 Climber
tap_until Return "  text entry open"        # the file name, suggested
capture suggestion.png
tap_until Return "  text entry open"        # the comment
xdotool type --delay 80 "first try"
capture form.png
tap_until Return "  box Replay saved."
capture saved.png
saved=$(cd "$reps" && ls Climber_*.vkr 2>/dev/null || true)
[ "$(wc -w <<<"$saved")" = 1 ] || fail "no one Climber file saved: $(ls "$reps")"
answer_box "Replay saved."
capture after_saved.png

cp "$reps/$saved" "$dir/saved_copy.vkr"

# --- saving again asks to overwrite; the preselected "no" keeps the file ----------------
before=$(md5sum <"$reps/$saved")
entries=$(log_count "  text entry open")
hold_until Return "  menu chose Save Replay"
wait_for_count "  save replay selected" 5 1 || fail "Save Replay was not chosen again: $(tail -8 "$dir/log.txt")"
wait_for_count "  text entry open" 10 "$entries" || fail "no name field the second time"
xdotool type --delay 80 Climber
tap_until Return "  text entry open"        # the file name
tap_until Return "  text entry open"        # the comment
tap_until Return "  box The file exists."
capture overwrite.png
entries=$(log_count "  text entry open")
answer_box "The file exists."               # its preselected "no"
wait_for_count "  text entry open" 10 "$entries" || fail "no file name field after the no"
press_key Escape                            # leaves the form
[ "$(md5sum <"$reps/$saved")" = "$before" ] || fail "the file changed without a yes"
[ "$(ls "$reps" | grep -c '^Climber_')" = 1 ] || fail "another file was written: $(ls "$reps")"

# Main Menu, then the exit
menu_to "Main Menu"
hold_until Return "  menu chose Main Menu"
for i in $(seq 1 50); do [ "$(count "MAIN MENU LOOP")" -ge 2 ] && break; sleep 0.1; done
hold_until Down "  menu on Instructions"     # the main menu takes keys
"$TOOLS_DIR/wm_close" "$win"
expect_game_ends "the close button did not end the game"
# The checks run after the exit: a check run starts its log anew.
# the file is named from the results and re-simulates to them
report=$(cd "$dir" && ./vorlaken -check -all "$dir/saved_copy.vkr")
tiny=$(cd "$dir" && ./vorlaken -check -tiny "$dir/saved_copy.vkr")
grep -qF "<result>match</result>" <<<"$tiny" || fail "$saved does not re-simulate: $tiny"
actual=$(sed -n '/<actual_results>/,/<\/actual_results>/p' <<<"$report")
val() { sed -n "s:.*<$1>\(-*[0-9]*\)</$1>.*:\1:p" <<<"$actual" | head -1; }
want="Climber_$(val score)_$(val floor)_$(val combo).vkr"
[ "$saved" = "$want" ] || fail "saved as $saved, the results say $want"
grep -qF "<name>Climber</name>" <<<"$report" || fail "the name is not stored: $(grep '<name>' <<<"$report")"
grep -qF "<comment>first try</comment>" <<<"$report" || fail "the comment is not stored"
echo "saved $saved"

echo "post-game menu ok"
