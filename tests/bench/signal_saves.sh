#!/usr/bin/env bash
# How soon SIGTERM gets the session saved on each screen of the real game, taken the same
# way each time so that two builds can be compared:
#   tests/bench/signal_saves.sh [RUNS] [RUN_DIR]
# RUNS (default 5, or $RUNS) runs per screen. RUN_DIR (default build-test/run in the source
# tree, or $RUN_DIR) is a built run folder: an older build's for a before/after comparison.
# The tools come from the tests folder beside RUN_DIR where it has them, else from TOOLS_DIR
# (default build-test/tests). SCREENS="game pause ..." takes only those screens (the names
# below, in screen_list).
# Each run starts the game in a fresh copy of the run folder under the screen's own Xvfb,
# drives it there and hands over to a Python helper, which sends the signal itself and
# polls log.txt every millisecond: the figure is the time from the signal to "Saving
# config" (for the credits, from a second SIGTERM to the exit), bash's start-up left out.
# The last rows send SIGKILL 0.2 s after the SIGTERM and say what the files kept: the start
# counted, a table entry, and during a playback the profile's start floor (3 before).
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
RUNS=${1:-${RUNS:-5}}
RUN_DIR=$(cd "${2:-${RUN_DIR:-$src/build-test/run}}" && pwd)
TOOLS_DIR=${TOOLS_DIR:-$src/build-test/tests}
SOURCE_DIR=$src
export RUN_DIR TOOLS_DIR SOURCE_DIR
. "$src/tests/e2e/lib.sh"

# A tool of the build under measure where it has one (its own loaders read its files).
tool() {
    local own
    own="$(dirname "$RUN_DIR")/tests/$1"
    if [ -x "$own" ]; then echo "$own"; else echo "$TOOLS_DIR/$1"; fi
}
for t in write_config make_profile hisc_tool settings_dump bot hostile_files; do
    [ -x "$(tool "$t")" ] || fail "missing tool $t (looked beside $RUN_DIR and in $TOOLS_DIR)"
done
[ -x "$RUN_DIR/vorlaken" ] || fail "no vorlaken in $RUN_DIR"

work=$_e2e_tmp
safe_path=$(no_xmessage_path)
probe_py=$work/signal_probe.py
cat >"$probe_py" <<'PY'
# Sends the signal and times what follows in the log (or the process's end), polled every
# millisecond. Prints milliseconds, or a word: nosave (ended without saving), timeout, gone.
import argparse, os, select, signal, sys, time

p = argparse.ArgumentParser()
p.add_argument("log")
p.add_argument("pid", type=int)
p.add_argument("--after", help="first wait for a log line starting with this")
p.add_argument("--delay", type=float, default=0.0)
p.add_argument("--until", choices=("save", "exit"), default="save")
p.add_argument("--kill-after", type=float)
p.add_argument("--timeout", type=float, default=20.0)
a = p.parse_args()

try:
    pfd = os.pidfd_open(a.pid)
except ProcessLookupError:
    print("gone")
    sys.exit()

f = None
partial = ""
lines = []


def read():
    global f, partial
    if f is None:
        try:
            f = open(a.log, errors="replace")
        except OSError:
            return
    if os.fstat(f.fileno()).st_size < f.tell():  # emptied by a start
        f.seek(0)
        partial = ""
    data = f.read()
    if data:
        parts = (partial + data).split("\n")
        partial = parts.pop()
        lines.extend(parts)


def ended(wait):
    return bool(select.select([pfd], [], [], wait)[0])


def saves():
    return sum(1 for line in lines if line == "Saving config")


if a.after:
    end = time.monotonic() + 120
    seen = 0
    while not any(line.startswith(a.after) for line in lines[seen:]):
        seen = len(lines)
        read()
        if any(line.startswith(a.after) for line in lines[seen:]):
            break
        if ended(0.001):
            print("gone")
            sys.exit()
        if time.monotonic() > end:
            print("timeout")
            sys.exit()
    time.sleep(a.delay)

read()
before = saves()
t0 = time.monotonic()
os.kill(a.pid, signal.SIGTERM)
at = None
while True:
    read()
    now = time.monotonic()
    if at is None and saves() > before:
        at = now
        if a.until == "save" and a.kill_after is None:
            break
    if a.kill_after is not None and now - t0 >= a.kill_after:
        try:
            os.kill(a.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        break
    if ended(0.001):
        read()
        if at is None and saves() > before:
            at = time.monotonic()
        if a.until == "exit":
            at = time.monotonic()
        break
    if now - t0 > a.timeout:
        print("timeout")
        sys.exit()
if at is None:
    print("nosave")
else:
    print("%.1f" % ((at - t0) * 1000.0))
PY

# The playback of the last rows: some ten minutes, it never ends there.
playback=$src/tests/golden/long30k.vkr
[ -f "$playback" ] || fail "no $playback"
# A few replays for the browser, recorded once headless: bot_1 is a game of some 7 s.
mkdir -p "$work/bot"
(cd "$work/bot" && "$(tool bot)" . 1 1 >games.txt) || fail "the bot failed"

# ---- one run, in a subshell: its game and its copy go with it ----------------------------
end_run() {
    local rc=$?
    xdotool keyup space keyup Right keyup Left keyup Return keyup Escape 2>/dev/null || true
    if [ -n "${pid:-}" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
    [ -z "${pid:-}" ] || wait "$pid" 2>/dev/null || true
    [ -n "${VORLAKEN_KEEP:-}" ] || rm -rf "$dir"
    exit "$rc"
}
# Hands over to the helper (its arguments after the log and the pid); its answer goes to $out.
probe() { python3 "$probe_py" "$dir/log.txt" "$pid" "$@" >"$out"; }
# The game ends by itself after a signal (credits included); up to 20 s.
settle() {
    wait_gone "$pid" 20 || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
# Starts the copy's game as a player starts it, without waiting for anything.
launch() {
    (cd "$dir" && PATH="$safe_path" exec ./vorlaken "$@" >stdout.txt 2>&1) &
    pid=$!
}
to_menu() {
    start_game_safe
    xdotool windowfocus "$win" 2>/dev/null || true
    sleep 1
}
to_game() {
    to_menu
    start_classic_game
    wait_for_line "$dir/log.txt" 10 " play started" || fail "no game started"
    sleep 1
}
to_results() {
    to_game
    play_until_death "$dir/log.txt" 0 || fail "the game never ended"
    wait_for_count "  results take keys" 15 || fail "no results: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
}
to_post_game() {
    local i
    to_results
    if grep -qxF " player qualified for highscore" "$dir/log.txt"; then
        xdotool type --delay 80 xyz
    else   # a press lost on a busy machine is pressed again
        for i in 1 2 3; do press_key Return 0.2; wait_for_line "$dir/log.txt" 3 " replay_menu launched" && break; done
    fi
    wait_for_line "$dir/log.txt" 15 " replay_menu launched" || fail "no post-game menu"
    sleep 1
}
to_browser() {
    mkdir -p "$dir/profiles/guest/replays"
    cp "$work/bot/bot_1.vkr" "$dir/profiles/guest/replays/"
    to_menu
    menu_to "Load Replay"
    hold_until Return "  menu chose Load Replay"
    wait_for_count "  browser in place" 15 || fail "the browser's panel did not come to rest"
}
started() { "$(tool settings_dump)" "$dir" | sed -n 's/^timesStarted //p'; }
start_floor() { "$(tool settings_dump)" "$dir" climber | sed -n 's/^profile.start_floor //p'; }
yes_no() { if "$@"; then echo yes; else echo no; fi; }

screen_game() { to_game; probe; settle; }
screen_pause() {
    to_game
    hold_until Escape "  game paused with esc"
    sleep 0.5
    probe; settle
}
screen_results() { to_results; sleep 0.5; probe; settle; }
screen_post_game() { to_post_game; probe; settle; }
screen_watch() {
    to_post_game
    menu_to "Watch Replay"
    hold_until Return "  menu chose Watch Replay"
    wait_for_count " play started" 10 1 || fail "the replay did not start"
    sleep 1
    probe; settle
}
screen_instructions() {
    to_menu
    menu_to "Instructions"
    hold_until Return "  menu chose Instructions"
    wait_for_line "$dir/log.txt" 5 " instructions selected" || fail "no instructions"
    # past the menu's fade-out and the page's fade-in
    sleep 1.5
    probe; settle
}
# the signal lands 20 ms after the last start-up line, inside the wait
screen_loading() { launch; probe --after "Welcome to Vorlaken" --delay 0.02; settle; }
# The only character's sheet cut short once the menu has looked at it: the game's own
# loading of it refuses it, with the character's alert, before the game.
screen_alert_game() {
    local sheet=$dir/characters/gorvin_the_skimbo/gorvin_the_skimbo.png
    to_menu
    head -c 64 "$sheet" >"$sheet.cut"
    mv "$sheet.cut" "$sheet"
    start_classic_game
    # the box is drawn after its line
    probe --after "  character alert: " --delay 0.5; settle
}
screen_browser() { to_browser; sleep 0.3; probe; settle; }
screen_browser_after() {
    to_browser
    tap_until Down "  browser on row 1"
    press_key Return 0.2
    wait_for_line "$dir/log.txt" 10 " play started" || fail "the replay did not start"
    xdotool keydown Right
    wait_for_line "$dir/log.txt" 30 "  replay ended after death" || fail "the replay did not end"
    xdotool keyup Right
    wait_for_count "  results take keys" 15 || fail "no results after the replay"
    press_key x 0.2
    wait_for_count "  browser open" 15 1 || fail "the browser did not come back"
    wait_for_count "  browser in place" 15 1 || fail "the browser's panel did not come to rest again"
    sleep 0.3
    probe; settle
}
# The first SIGTERM saves; the second, once the credits show (past their first frame),
# should end them: timed to the exit.
screen_credits() {
    to_menu
    kill -TERM "$pid"
    probe --after "Showing credits" --delay 0.2 --until exit
    settle
}
# A packed character whose count lies: refused at start-up, with its alert.
screen_alert_start() {
    mkdir "$dir/characters/lie_count"
    "$(tool hostile_files)" packed_character "$dir/characters/lie_count" count || fail "no packed character"
    launch
    probe --after "  character alert: " --delay 0.5; settle
}
# SIGKILL 0.2 s after the SIGTERM: "SAVE_MS COUNTED ENTRY_KEPT START_FLOOR_KEPT" ("-" where
# a column does not apply).
screen_kill_game() {
    local n
    to_game
    n=$(started)
    probe --kill-after 0.2
    wait "$pid" 2>/dev/null || true
    echo "$(cat "$out") $(yes_no [ "$(started)" = $((n + 1)) ]) - -" >"$out"
}
registered_game() { to_game; }
screen_kill_results() {
    local n
    (cd "$dir" && "$(tool write_config)" 0 climber && "$(tool make_profile)" climber) || fail "no profile climber"
    # a game lost from the ground floor is played again from the same files
    fresh_start() { rm -f "$dir/log.txt"; (cd "$dir" && "$(tool write_config)" 0 climber) || fail "write_config failed"; }
    # the count before the start: a build may store the start before the results show
    n=$(started)
    scored_game registered_game
    wait_for_line "$dir/log.txt" 30 " player qualified for highscore" || fail "the game did not qualify"
    wait_for_count "  results take keys" 15 || fail "no results"
    sleep 0.5
    probe --kill-after 0.2
    wait "$pid" 2>/dev/null || true
    echo "$(cat "$out") $(yes_no [ "$(started)" = $((n + 1)) ])" \
        "$(yes_no bash -c "cd '$dir' && '$(tool hisc_tool)' print | grep -q '^0 [0-9]* climber [1-9]'")" - >"$out"
}
# A replay given on the command line, watched by climber whose start floor is 3.
screen_kill_playback() {
    local n
    (cd "$dir" && "$(tool write_config)" 0 climber && "$(tool make_profile)" climber) || fail "no profile climber"
    set_start_floor "$dir/profiles/climber/climber.vkp" 3
    [ "$(start_floor)" = 3 ] || fail "the start floor does not load"
    n=$(started)
    launch "$playback"
    wait_for_line "$dir/log.txt" 30 " play started" || fail "the replay did not start"
    sleep 1
    probe --kill-after 0.2
    wait "$pid" 2>/dev/null || true
    echo "$(cat "$out") $(yes_no [ "$(started)" = $((n + 1)) ]) - $(yes_no [ "$(start_floor)" = 3 ])" >"$out"
}

one_run() {   # $1 screen, $2 the answer's file
    out=$2
    pid=
    dir=$(make_run_copy)
    trap end_run EXIT
    (cd "$dir" && "$(tool write_config)" 0) || fail "write_config failed"
    "screen_$1"
}

screen_list="game pause results post_game watch instructions loading alert_game browser browser_after credits alert_start"
kill_list="kill_game kill_results kill_playback"
declare -A title=(
    [game]="a game" [pause]="the pause screen" [results]="the results screen"
    [post_game]="the post-game menu" [watch]="watching the replay from the post-game menu"
    [instructions]="the instructions page" [loading]="start-up's loading wait"
    [alert_game]="a character alert before a game" [browser]="the replay browser"
    [browser_after]="the browser after a playback"
    [credits]="the credits (second SIGTERM to the exit)" [alert_start]="a character alert during start-up"
    [kill_game]="in a game" [kill_results]="at the results of a registered profile that qualified"
    [kill_playback]="during a playback"
)
wanted=${SCREENS:-$screen_list $kill_list}

# Runs screen $1 RUNS times under one Xvfb; each run's answer is a line of $work/$1.txt.
measure() {
    local s=$1 i rc
    : >"$work/$s.txt"
    start_xvfb
    for i in $(seq 1 "$RUNS"); do
        set +e
        ( set -e; one_run "$s" "$work/answer" ) >>"$work/driver.log" 2>&1
        rc=$?
        set -e
        if [ "$rc" = 0 ] && [ -s "$work/answer" ]; then
            cat "$work/answer" >>"$work/$s.txt"
        else
            echo "failed" >>"$work/$s.txt"
            echo "$s run $i failed: $(grep FAIL "$work/driver.log" | tail -1)" >&2
        fi
        rm -f "$work/answer"
    done
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    echo "$s: $(cut -d' ' -f1 "$work/$s.txt" | tr '\n' ' ')" >&2
}

started_at=$(date +%s)
for s in $wanted; do measure "$s"; done

echo
echo "Signal to \"Saving config\" in log.txt, $RUNS runs each ($RUN_DIR)"
echo
echo "| screen | median ms | min | max | measured |"
echo "|---|---|---|---|---|"
for s in $screen_list; do
    case " $wanted " in *" $s "*) ;; *) continue ;; esac
    cut -d' ' -f1 "$work/$s.txt" | awk -v name="${title[$s]}" -v runs="$RUNS" '
        $1 ~ /^[0-9.]+$/ { v[++n] = $1 + 0; next }
        { other[$1]++ }
        END {
            note = n " of " runs
            for (w in other) note = note ", " other[w] " " w
            if (n == 0) { printf "| %s | - | - | - | %s |\n", name, note; exit }
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            med = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
            printf "| %s | %.1f | %.1f | %.1f | %s |\n", name, med, v[1], v[n], note
        }'
done
echo
echo "| SIGTERM then SIGKILL 0.2 s later | ms to \"Saving config\" | tower.cfg counted the start | table entry kept | start floor kept |"
echo "|---|---|---|---|---|"
for s in $kill_list; do
    case " $wanted " in *" $s "*) ;; *) continue ;; esac
    echo "| ${title[$s]} | $(awk '{ print $1 }' "$work/$s.txt" | tr '\n' ' ')|" \
         "$(awk '{ print $2 }' "$work/$s.txt" | tr '\n' ' ')|" \
         "$(awk '{ print ($3 == "" ? "-" : $3) }' "$work/$s.txt" | tr '\n' ' ')|" \
         "$(awk '{ print ($4 == "" ? "-" : $4) }' "$work/$s.txt" | tr '\n' ' ')|"
done
echo
echo "($(( ($(date +%s) - started_at) / 60 )) min)"
