#!/bin/bash
# A guest's classic game from the menu (the stand-in's Space), climbed with held keys and
# lost, on tables that start empty: the qualified line, the panel at y 139 with logo 62,
# the place badges and the banner; typing xyz ends the screen; after exit
# "tower.cfg" holds "XYZ" at the top of the score and floor tables. Then, with the guest's
# replay folder made a plain file, the next game's results end in one "Failed to save
# replay." box, and Enter goes on to the post-game menu.
. "$SOURCE_DIR/tests/e2e/lib.sh"

probe="$BUILD_DIR/tests/results_probe"
hisc="$BUILD_DIR/tests/hisc_tool"
[ -x "$probe" ] && [ -x "$hisc" ] || fail "missing the probe or hisc_tool"
start_xvfb
safe_path=$(no_xmessage_path)
dir=$(make_run_copy)
cd "$dir"
at_least() {   # capture picture x y share
    local got
    got=$(python3 "$SOURCE_DIR/tests/e2e/match_picture.py" "$dir/$1" "$2" "$3" "$4")
    python3 -c "import sys; sys.exit(0 if $got >= $5 else 1)" || fail "$2 at ($3, $4) in $1: only $got of it shows"
}
"$probe" dump || fail "the probe could not dump the pictures"
"$hisc" zero || fail "could not write empty tables"

# Starts the program and a game from the menu ($1 first: past the first start's dialog).
start_a_game() {
    rm -f log.txt
    LOG_FROM=0
    PATH="$safe_path" ./vorlaken >stdout.txt 2>&1 &
    pid=$!
    _cleanup_pids+=("$pid")
    wait_for_line log.txt 30 "MAIN MENU LOOP" || fail "no menu: $(tail -5 log.txt)"
    win=$(wait_window) || fail "no window"
    xdotool windowfocus "$win" 2>/dev/null || true
    [ "${1:-}" = first ] && pass_first_run
    start_classic_game
    wait_for_line log.txt 10 " play started" || fail "no game: $(tail -5 log.txt)"
}
# before another try at the first game: no profile, empty tables
fresh_start() { rm -rf profiles; "$hisc" zero || fail "could not write empty tables"; }

scored_game start_a_game first
for i in $(seq 1 4500); do grep -qF " player qualified for highscore" log.txt && break; sleep 0.02; done
grep -qF " player qualified for highscore" log.txt || fail "no qualified game: $(tail -5 log.txt)"
capture slide_in.png   # for looking at; the slide-in's passes are pinned by the unit tests
wait_for_count "  results take keys" 15 || fail "the results take no keys: $(tail -5 log.txt)"
banner_shown() {
    python3 - "$1" <<'PY'
import subprocess, sys
raw = subprocess.run(["/usr/bin/convert", sys.argv[1], "-crop", "640x21+0+0", "-depth", "8", "rgb:-"],
                     capture_output=True, check=True).stdout
grey = sum(1 for k in range(0, len(raw), 3) if raw[k] == raw[k + 1] == raw[k + 2] and raw[k] in (150, 200))
if grey < 20:
    sys.exit("banner text pixels: %d" % grey)
PY
}
# the banner slides down last
for i in $(seq 1 25); do capture results.png; banner_shown results.png >/dev/null 2>&1 && break; sleep 0.2; done
floor=$(sed -n 's/.*_best_floor_\([0-9]*\)\.vkr/\1/p' log.txt | tail -1)
[ "${floor:-0}" -ge 1 ] || fail "the climb reached no floor"
echo "climbed to floor $floor"

logo_h=$(/usr/bin/convert logo.png -format %h info:)
top=$((139 + logo_h + 3))
at_least results.png logo.png c 139 0.8
at_least results.png place.png 476 $((top + 10)) 0.6        # score: place 1, no best badge for the guest
at_least results.png place.png 476 $((top + 30 + 10)) 0.6   # floor
banner_shown results.png || fail "no banner at the top"

# A key does not end a guest's entry; the third initial does.
press_key Return 0.2
sleep 1
[ "$(grep -cF "  saving config and scores" log.txt)" -ge 1 ] && grep -A1000 " player qualified" log.txt | \
    grep -qF "  saving config and scores" && fail "a key ended the initials entry"
xdotool type --delay 60 xyz
for i in $(seq 1 50); do grep -A1000 " player qualified" log.txt | grep -qF "  saving config and scores" && break; sleep 0.1; done
grep -A1000 " player qualified" log.txt | grep -qF "  saving config and scores" || fail "xyz did not end the results"
# the post-game menu: Escape held goes to "Main Menu" and, held on, chooses it; then out of the program
wait_for_line log.txt 5 " replay_menu launched" || fail "no post-game menu after the results"
hold_until Escape "  menu chose Main Menu"
exit_from_menu
for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Escape in the menus did not end the program"
wait "$pid" || fail "the program did not exit with status 0"
"$hisc" print >tables.txt || fail "tower.cfg does not load"
grep -qx "0 1 XYZ [0-9]*" tables.txt || fail "no XYZ first in the score table: $(grep '^0 ' tables.txt)"
grep -qx "2 1 XYZ $floor" tables.txt || fail "no XYZ $floor first in the floor table: $(grep '^2 ' tables.txt)"

# --- the replay folder is a plain file: the failed save is shown ------------------------
rm -rf profiles/guest/replays
echo "not a folder" >profiles/guest/replays
start_a_game
climb_until_game_ends log.txt || [ $? = 2 ] || fail "the second game's player never fell"
for i in $(seq 1 900); do grep -qF " play ended" log.txt && break; sleep 0.1; done
grep -qF " play ended" log.txt || fail "the second game did not end"
# the results first: a guest's place in the tables takes three initials, else a key ends them
wait_for_line log.txt 10 " player qualified for highscore" ||
    wait_for_line log.txt 1 " player did not qualify for highscore" || fail "no results after the second game"
grep -qF " *** not saved:" log.txt && fail "the box came before the results"
wait_for_line log.txt 10 "  results take keys" || fail "the results take no keys"
if grep -qxF " player qualified for highscore" log.txt; then
    xdotool type --delay 60 abc
else   # a press lost on a slow machine is pressed again
    for i in 1 2 3; do press_key Return 0.2; wait_for_line log.txt 3 " *** not saved:" && break; done
fi
wait_for_line log.txt 10 " *** not saved: (last_game.vkr" || fail "no failed save reported: $(tail -3 log.txt)"
grep -qxE ' \*\*\* not saved: \(last_game\.vkr(, best replays)?\)' log.txt || fail "the box names: $(grep -F "not saved" log.txt)"
wait_box "Failed to save replay." 10
capture failed_save.png
python3 - failed_save.png <<'PY' || fail "no message box in the middle of the screen"
import subprocess, sys
# the box lies over the darkened screen: its middle is far brighter than the edges
def mean(crop):
    out = subprocess.run(["/usr/bin/convert", sys.argv[1], "-crop", crop, "-format", "%[fx:mean]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return float(out)
middle, edge = mean("300x40+170+150"), mean("60x60+0+400")
if middle < edge + 0.15:
    sys.exit("middle %.2f, edge %.2f" % (middle, edge))
PY
grep -qF " replay_menu launched" log.txt && fail "the post-game menu came before the box was answered"
answer_box "Failed to save replay."
wait_for_line log.txt 10 " replay_menu launched" || fail "Enter did not go on to the post-game menu"
"$TOOLS_DIR/wm_close" "$(wait_window)" || true
for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the close button did not end the program in the post-game menu"
wait "$pid" || fail "closed in the post-game menu, the program did not exit with status 0"
echo "results game ok"
