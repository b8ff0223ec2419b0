#!/usr/bin/env bash
# The replay browser in the window: "Load Replay" slides the panel in over the menu,
# darkened to about 38 %; S sorts by score, and the sort is in "tower.cfg" after the exit.
. "$(dirname "$0")/lib.sh"
start_window_test
. "$(dirname "$0")/replay_browser_lib.sh"

# Replays to browse, recorded headless: scores 10, 20, 60 and 1220.
mkdir -p "$reps"
record_bot_games 8
for s in 1 2 4 8; do cp "$dir/bot/bot_$s.vkr" "$reps/"; done

start_game_safe
pass_first_run
# the menu's own picture once the box over it has gone: (20, 440) is light again
for i in $(seq 1 50); do
    capture menu.png
    [ "$(pixels at "$dir/menu.png" 20 440 | cut -d' ' -f1)" -gt 150 ] && break
    sleep 0.1
done
choose_load_replay
wait_for_line "$dir/log.txt" 5 " load replay selected" || fail "Load Replay was not chosen"
grep -qxF "   opening profiles/guest/replays/" "$dir/log.txt" || fail "the browser opened elsewhere: $(tail -3 "$dir/log.txt")"
wait_browser_in_place
capture_still browser.png || fail "the browser's picture never held still"

# Outside the panel (the strips left and right of it) the menu shows through at about
# 38 % of its brightness: black drawn over it with alpha (500 - 29) / 3 = 157.
pixel_check "$dir/menu.png" "$dir/browser.png" <<'PY' || fail "the menu is not darkened to 38 % behind the panel"
import sys
import pixels
menu, shot = pixels.load(sys.argv[1]), pixels.load(sys.argv[2])
ratios = []
for x in list(range(0, 95, 3)) + list(range(545, 640, 3)):
    for y in range(40, 440, 3):
        m = menu.luma(x, y)
        if m >= 300:
            ratios.append(shot.luma(x, y) / m)
ratios.sort()
med = ratios[len(ratios) // 2]
print("darkened to %.1f %% (median of %d points)" % (100 * med, len(ratios)))
if not 0.33 <= med <= 0.43:
    sys.exit("median ratio %.3f" % med)
# the panel itself is no darkened menu: light, with the list and details frames
inside = [shot.luma(x, y) for x in range(130, 500, 4) for y in range(80, 300, 4)]
if sum(inside) / len(inside) < 300:
    sys.exit("no light panel over the middle")
PY

# S sorts by score, the cursor line shows the highest score's file.
press_key s 0.2
# the rescan reads each replay's score; the list drawn after it, once it holds still
wait_for_line "$dir/log.txt" 10 ":score=" || fail "S read no score"
for i in $(seq 1 50); do
    capture_still by_score.png || fail "the browser's picture never held still"
    cmp -s <(/usr/bin/convert "$dir/browser.png" rgb:-) <(/usr/bin/convert "$dir/by_score.png" rgb:-) || break
    sleep 0.1
done
# the list's lines change places and the marker moves from NAME to SCORE
pixel_check "$dir/browser.png" "$dir/by_score.png" <<'PY' || fail "S changed neither the list nor the marker"
import sys
import pixels
a, b = pixels.load(sys.argv[1]), pixels.load(sys.argv[2])
def changed(x0, y0, x1, y1):
    return sum(1 for x in range(x0, x1) for y in range(y0, y1) if a.rgb(x, y) != b.rgb(x, y))
rows, marker = changed(130, 75, 410, 125), changed(430, 290, 520, 330)
if rows < 50 or marker < 20:
    sys.exit("changed pixels: list %d, sort panel %d" % (rows, marker))
PY
press_key Escape 0.2
sleep 1
capture after_escape.png
exit_from_menu
expect_game_ends "the game did not end"
cfg=$("$TOOLS_DIR/settings_dump" "$dir") || fail "tower.cfg did not load"
grep -qx "sort_method 2" <<<"$cfg" || fail "tower.cfg does not hold sort 2: $(grep sort <<<"$cfg")"
echo "replay browser sort ok"
