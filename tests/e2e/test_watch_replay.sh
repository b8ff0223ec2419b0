#!/usr/bin/env bash
# Watching a replay in the window: "vorlaken file.vkr" plays a recorded game; F1 and a
# window capture show the tower, the floors, the player and the replay panel; Space
# pauses and resumes, Right fast-forwards, the results follow (logo 55, no badges, no
# banner) until a key, Escape leaves. Then the pause screens of a
# played game show their darkened pattern.
. "$(dirname "$0")/lib.sh"
start_window_test
log_has() { grep -qxF -- "$1" "$dir/log.txt"; }
stop_game() {
    local pid=$1 i
    for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        win=$(wait_window) && "$TOOLS_DIR/wm_close" "$win"
        for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the game did not end"; }
    wait "$pid" || true
}

# --- a whole game, recorded headless by the bot ----------------------------------
# Its climbers (every fourth seed) play long games; take the first that dies after a
# minute or more, so that there is time to watch it.
mkdir -p "$dir/bot"   # the bot writes its log where it runs
replay=
for seed in 8 12 16 20 24 28 32; do
    line=$(cd "$dir/bot" && "$TOOLS_DIR/bot" . "$seed" 1) || fail "the bot failed: $line"
    passes=$(sed -n 's/.* passes=\([0-9]*\).*/\1/p' <<<"$line")
    if grep -q " died=1 " <<<"$line" && [ "${passes:-0}" -ge 3000 ]; then
        replay="$dir/watch.vkr"
        cp "$dir/bot/bot_$seed.vkr" "$replay"
        echo "watching $line"
        break
    fi
done
[ -n "$replay" ] || fail "the bot recorded no game long enough to watch"
# --- watching it ---------------------------------------------------------------
rm -f "$dir/log.txt"
LOG_FROM=0
PATH="$safe_path" "$dir/vorlaken" "$replay" >"$dir/stdout.txt" 2>&1 &
pid=$!
wait_for_line "$dir/log.txt" 30 " play started" || fail "the replay did not start: $(tail -20 "$dir/log.txt")"
win=$(wait_window) || fail "no window"
start=$(date +%s.%N)
# The picture: the walls at both sides, the stripes and floors between them, the
# replay panel in the bottom right corner; nothing is left black.
looks_like_game() {
python3 - "$@" <<'PY'
import subprocess, sys
for f in sys.argv[1:]:
    out = subprocess.run(["/usr/bin/convert", f, "-scale", "64x48!", "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    px = {}
    for line in out.splitlines()[1:]:
        pos, rest = line.split(":", 1)
        x, y = map(int, pos.split(","))
        r, g, b = [int(float(v)) for v in rest.split("(")[1].split(")")[0].split(",")[:3]]
        px[(x, y)] = (r, g, b)
    black = sum(1 for v in px.values() if max(v) < 12)
    if black > len(px) // 10:
        sys.exit("%s: %d of %d cells black" % (f, black, len(px)))
    distinct = len(set(v for v in px.values()))
    if distinct < 40:
        sys.exit("%s: only %d colours" % (f, distinct))
PY
}
# the replay's frames come once it has faded in
for i in $(seq 1 50); do capture watch_1.png; looks_like_game "$dir/watch_1.png" >/dev/null 2>&1 && break; sleep 0.2; done
press_key F1 0.3
shot="$dir/screenshots/vorlaken_0000.png"
wait_whole_png "$shot" || fail "F1 saved no screenshot"
/usr/bin/convert "$shot" -format "%wx%h" info: | grep -qx 640x480 || fail "the screenshot is no 640x480 picture"
[ -n "${VORLAKEN_SHOTS:-}" ] && cp "$dir/screenshots/vorlaken_0000.png" "$VORLAKEN_SHOTS/" || true

looks_like_game "$dir/watch_1.png" "$dir/screenshots/vorlaken_0000.png" || fail "the frame does not look like the game"

# Space pauses: the picture stands still; Space again resumes.
hold_until space "  replay paused" 5
sleep 0.5
capture paused_1.png
sleep 1
capture paused_2.png
cmp -s "$dir/paused_1.png" "$dir/paused_2.png" || \
    [ "$(/usr/bin/compare -metric AE "$dir/paused_1.png" "$dir/paused_2.png" null: 2>&1 || true)" = 0 ] || \
    fail "the picture moved while paused"
# the pause ends once Space is let go again: a tap, long enough for its 2 ms polls
press_key space 0.3
wait_for_line "$dir/log.txt" 3 "  replay unpaused" || fail "Space did not resume"
for i in $(seq 1 25); do
    capture resumed.png
    [ "$(/usr/bin/compare -metric AE "$dir/paused_2.png" "$dir/resumed.png" null: 2>&1 || true)" != 0 ] && break
    sleep 0.2
done
[ "$(/usr/bin/compare -metric AE "$dir/paused_2.png" "$dir/resumed.png" null: 2>&1 || true)" != 0 ] || \
    fail "the picture stands still after resuming"

# Right held fast-forwards: the game logs it, and the rest of the game runs out held.
# (How much faster is the machine's: held, the playback runs about four passes a tick.)
xdotool keydown Right
t0=$(date +%s.%N)
wait_for_line "$dir/log.txt" 30 "  replay fast forward" || { xdotool keyup Right; fail "Right did not fast-forward"; }
(sleep 8; capture fast_forward.png) &
left=$(python3 -c "print(max(0.0, $passes / 50 - ($t0 - $start)))")
limit=$(python3 -c "print(int($left + 30))")
wait_for_line "$dir/log.txt" "$limit" "  replay ended after death" || { xdotool keyup Right; fail "fast forward did not reach the end in ${limit} s (normal: ${left} s)"; }
t1=$(date +%s.%N)
xdotool keyup Right
took=$(python3 -c "print(round($t1 - $t0, 1))")
echo "fast forward: the last $left s of the game played in $took s"
# The results of a playback: logo 55 at y 139, no badges, no banner; a key ends them.
wait_for_line "$dir/log.txt" 10 " player did not qualify for highscore" || fail "no results after the replay"
(cd "$dir" && "$BUILD_DIR/tests/results_probe" dump) || fail "the probe could not dump the pictures"
share() { python3 "$SOURCE_DIR/tests/e2e/match_picture.py" "$dir/replay_results.png" "$dir/$1" "$2" "$3"; }
logo_h=$(/usr/bin/convert "$dir/logo_plain.png" -format %h info:)
top=$((139 + logo_h + 3))
# a loaded machine may still be sliding the panel in: look again for a while
for i in $(seq 1 20); do
    sleep 0.5
    capture replay_results.png
    python3 -c "import sys; sys.exit(0 if $(share logo_plain.png c 139) >= 0.8 else 1)" && break
done
python3 -c "import sys; sys.exit(0 if $(share logo_plain.png c 139) >= 0.8 else 1)" || fail "no logo 55 at y 139"
for line in 0 1 2; do
    for x in 476 498; do
        python3 -c "import sys; sys.exit(0 if $(share place.png $x $((top + 30 * line + 10))) < 0.3 else 1)" || \
            fail "a place badge at ($x, line $line) after a replay"
    done
done
python3 - "$dir/replay_results.png" <<'PY' || fail "a banner after a replay"
import subprocess, sys
raw = subprocess.run(["/usr/bin/convert", sys.argv[1], "-crop", "640x21+0+0", "-depth", "8", "rgb:-"],
                     capture_output=True, check=True).stdout
grey = sum(1 for k in range(0, len(raw), 3) if raw[k] == raw[k + 1] == raw[k + 2] and raw[k] in (150, 200))
if grey >= 20:
    sys.exit("banner text pixels: %d" % grey)
PY
wait_for_count "  results take keys" 10 || fail "the results take no keys"
press_key space 0.2
for i in $(seq 1 30); do grep -A1000 " player did not qualify" "$dir/log.txt" | grep -qF "  saving config and scores" && break; sleep 0.1; done
grep -A1000 " player did not qualify" "$dir/log.txt" | grep -qF "  saving config and scores" || fail "a key did not end the results"
stop_game "$pid"
log_has "Running replay." || fail "the replay was not run from the command line"

# --- Escape leaves a replay ----------------------------------------------------
rm -f "$dir/log.txt"
PATH="$safe_path" "$dir/vorlaken" "$replay" >"$dir/stdout.txt" 2>&1 &
pid=$!
wait_for_line "$dir/log.txt" 30 " play started" || fail "the second replay did not start"
win=$(wait_window) || fail "no window"
LOG_FROM=0
hold_until Escape "  quit from replay"
! log_has "  replay ended after death" || fail "the replay ran to its end"
stop_game "$pid"

# --- the close button ends a paused replay --------------------------------------
rm -f "$dir/log.txt"
PATH="$safe_path" "$dir/vorlaken" "$replay" >"$dir/stdout.txt" 2>&1 &
pid=$!
wait_for_line "$dir/log.txt" 30 " play started" || fail "the third replay did not start"
win=$(wait_window) || fail "no window"
LOG_FROM=0
hold_until space "  replay paused"
"$TOOLS_DIR/wm_close" "$win"
for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the close button did not end a paused replay"; }
wait "$pid" || true
log_has "  replay unpaused" || fail "the pause did not end on the close button"

# --- the pause screens of a played game ---------------------------------------
rm -f "$dir/log.txt"
start_game_safe
start_classic_game
wait_for_line "$dir/log.txt" 10 " play started" || fail "no game started from the menu"
hold_until p "  game paused with pause key"
# Every even column and row is black, the odd ones keep the picture.
darkened() {
python3 - "$1" <<'PY'
import subprocess, sys
f = sys.argv[1]
out = subprocess.run(["/usr/bin/convert", f, "-crop", "40x40+400+300", "-depth", "8", "txt:-"],
                     capture_output=True, text=True, check=True).stdout
even_lit = odd_lit = 0
for line in out.splitlines()[1:]:
    pos, rest = line.split(":", 1)
    x, y = map(int, pos.split(","))
    x += 400; y += 300
    v = [int(float(c)) for c in rest.split("(")[1].split(")")[0].split(",")[:3]]
    if x % 2 == 0 or y % 2 == 0:
        even_lit += max(v) > 0
    else:
        odd_lit += max(v) > 8
if even_lit or odd_lit < 300:
    sys.exit("even lines lit: %d, odd cells lit: %d of 400" % (even_lit, odd_lit))
PY
}
# the pause screen is on the screen once its line is logged
capture pause_key.png
darkened "$dir/pause_key.png" || fail "no darkened pattern on the pause screen"
hold_until Right "  game unpaused"
hold_until Escape "  game paused with esc"
capture pause_esc.png
hold_until Escape "  game quit from esc pause"
# Back in the menu: a new game, paused, and the close button ends the program.
start_classic_game
wait_for_count " play started" 10 1 || fail "no second game"
hold_until p "  game paused with pause key"
[ "$(grep -cxF "  game paused with pause key" "$dir/log.txt")" -ge 2 ] || fail "the second game did not pause"
"$TOOLS_DIR/wm_close" "$win"
for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "the close button did not end a paused game"; }
wait "$pid" || true
[ "$(grep -cxF "  game unpaused" "$dir/log.txt")" -ge 3 ] || fail "the pause did not end on the close button"
echo "watch replay ok"
