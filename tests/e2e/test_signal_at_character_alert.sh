#!/bin/bash
# SIGTERM while the library's alert about a character is on the screen ends the program as
# the close button does: the alert goes, the saves come, status 0. At the alert of a game
# start (a character chosen in the menu whose sheet holds too few frames) and at the alerts
# of start-up's character check (two refused characters: the second alert, after the
# signal, closes at once too).
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb
safe_path=$(no_xmessage_path)
started() { "$TOOLS_DIR/settings_dump" "$dir" | sed -n 's/^timesStarted //p'; }

# A sheet of $2 frames for character $1 in $dir (black ground, green frames).
sheet_character() {
    local name=$1 frames=$2 rects=() i x
    mkdir -p "$dir/characters/$name"
    for i in $(seq 0 $((frames - 1))); do
        x=$((2 + 42 * i))
        rects+=(-draw "rectangle $x,2 $((x + 39)),47")
    done
    /usr/bin/convert -size $((4 + 42 * frames))x50 xc:black -fill 'rgb(30,200,30)' "${rects[@]}" \
        PNG24:"$dir/characters/$name/$name.png"
    printf '[frames] %s.png\n' "$name" >"$dir/characters/$name/$name.txt"
}

# Captures the screen into $1 once it holds still with the alert on it (Allegro's box of
# white lines on black in the middle); up to 30 s.
capture_alert() {
    local i
    for i in $(seq 1 30); do
        if capture_still "$1" 10 "400x120+120+180" && pixel_check "$1" <<'PY'; then return 0; fi
import subprocess, sys
raw = subprocess.run(["/usr/bin/convert", sys.argv[1], "-crop", "400x120+120+180", "-depth", "8", "rgb:-"],
                     capture_output=True, check=True).stdout
px = [raw[k:k + 3] for k in range(0, len(raw), 3)]
white = sum(1 for p in px if min(p) > 240)
black = sum(1 for p in px if max(p) < 16)
sys.exit(0 if white >= 300 and black >= 10000 else 1)
PY
        sleep 0.5
    done
    fail "no character alert on the screen: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
}

# SIGTERM to the game at its alert: it ends with status 0 and the saves after the alert's
# line. $1: the case.
signal_ends_at_alert() {
    local what=$1 n=$2
    kill -TERM "$pid"
    wait_exit "$pid" 30
    [ "$EXIT_RC" = 0 ] || fail "$what: exit status $EXIT_RC: $(tail -4 "$dir/log.txt" | tr '\n' '|')"
    in_order "$dir/log.txt" "$(grep -m1 "^  character alert: " "$dir/log.txt")" "Saving config" \
        "Saving profile 'guest'" "UNINIT" "Done..." || fail "$what: $(tail -12 "$dir/log.txt" | tr '\n' '|')"
    [ "$(count "Saving config")" = 1 ] || fail "$what: saved $(count "Saving config") times"
    [ "$(started)" = $((n + 1)) ] || fail "$what: timesStarted $(started), wanted $((n + 1))"
}

# --- the alert of a game start: the character's sheet holds 3 of its 15 frames ---------------
dir=$(make_run_copy)
s="$dir/shots"; mkdir -p "$s"
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"
sheet_character short 3
n=$(started)
start_game_safe
xdotool windowfocus "$win" 2>/dev/null || true
# the first frame makes its preview: the check takes it
grep -q "^ short (.*): ok$" "$dir/log.txt" || fail "the short sheet was refused at start-up: $(grep -F short "$dir/log.txt")"
grep -qF "  character alert: " "$dir/log.txt" && fail "an alert at start-up: $(grep -F "character alert" "$dir/log.txt")"
# its place among the characters taken, in the order of the check
want=$(grep "^ [^ ]* (.*): ok$" "$dir/log.txt" | awk '$1 == "short" { print NR - 1 }')
menu_to "Options"
hold_until Return "  menu chose Options"
hold_until Return "  menu chose GFX Options"
for i in 1 2 3; do
    [ "$(last_logged "  menu value ")" = "$want" ] && break
    if [ "$want" = 0 ]; then hold_until Left "  menu value *"; else hold_until Right "  menu value *"; fi
done
[ "$(last_logged "  menu value ")" = "$want" ] || fail "the menu did not choose the short character"
hold_until Escape "  menu chose Back"
hold_until Escape "  menu chose Back"
menu_to "Play Game" Up
start_classic_game
wait_for_line "$dir/log.txt" 10 " loading custom character: short" || fail "the game did not load the short character"
wait_for_line "$dir/log.txt" 10 "  character alert: not enough frames in " || fail "no alert: $(tail -5 "$dir/log.txt")"
capture_alert "$s/alert_at_game_start.png"
signal_ends_at_alert "SIGTERM at a game start's alert" "$n"
grep -qxF " play started" "$dir/log.txt" && fail "a game started with the short character"
echo "ok: SIGTERM at a game start's character alert ends the program, saved"

# --- the alerts of start-up's character check: two sheets that do not load ---------------
dir=$(make_run_copy)
s="$dir/shots"; mkdir -p "$s"
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"
for name in cut_one cut_two; do
    sheet_character "$name" 15
    truncate -s 60 "$dir/characters/$name/$name.png"
done
n=$(started)
launch_game_safe
wait_for_line "$dir/log.txt" 30 "  character alert: " || fail "no alert at start-up: $(tail -5 "$dir/log.txt")"
capture_alert "$s/alert_at_start_up.png"
[ "$(grep -c "^  character alert: " "$dir/log.txt")" = 1 ] || fail "the first alert did not wait for an answer"
signal_ends_at_alert "SIGTERM at start-up's character alert" "$n"
for name in cut_one cut_two; do
    grep -q "^  character alert: .*characters/$name/$name\.png" "$dir/log.txt" || fail "$name: no alert"
    grep -q "^ $name (.*): error$" "$dir/log.txt" || fail "$name was not skipped: $(grep -F "$name" "$dir/log.txt")"
done
[ "$(grep -c "^  character alert: " "$dir/log.txt")" = 2 ] || fail "not both alerts: $(grep -F "character alert" "$dir/log.txt")"
echo "ok: SIGTERM at start-up's character alert ends the program, saved; the next alert closes at once"
