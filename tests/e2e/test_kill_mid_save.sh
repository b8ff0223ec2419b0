#!/usr/bin/env bash
# SIGKILL at random moments around the game end's saves and the shutdown's: after each
# kill every stored file passes its loader and the profile names only replays that exist,
# and the next start (at its menu) has removed every temporary file the kills left.
# KILLS (default 2) kills in turn at the game end and at shutdown; KILLS=30 for a long run.
. "$(dirname "$0")/lib.sh"
start_xvfb
safe_path=$(no_xmessage_path)
HOSTILE="$TOOLS_DIR/hostile_files"
kills=${KILLS:-2}
dir=$(make_run_copy)
# past the first start: no first-run dialog over the menu
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"

# Kills pid a random 0 to $3 ms (the saves take a few) after the line $2 shows in the log (polled every millisecond).
kill_after_line() {
    python3 - "$dir/log.txt" "$1" "$2" "$3" <<'PY'
import os, random, signal, sys, time
log, pid, line, most = sys.argv[1], int(sys.argv[2]), sys.argv[3], float(sys.argv[4])
end = time.time() + 120
seen, f = "", None
while time.time() < end:
    if f is None:
        try:
            f = open(log, errors="replace")
        except OSError:
            pass
    if f is not None:
        seen += f.read()
        if "\n" + line + "\n" in seen:
            break
    time.sleep(0.0002)
else:
    sys.exit("line never shown: %r" % line)
time.sleep(random.uniform(0, most) / 1000.0)
try:
    os.kill(pid, signal.SIGKILL)
except ProcessLookupError:
    pass   # it ended first: what it stored is checked all the same

PY
}

# Every ".tmp" in the run folder (the game makes no other kind).
temporaries() { (cd "$dir" && find . -name '*.tmp' | sort | tr '\n' ' '); }
left_behind=0

for i in $(seq 1 "$kills"); do
    rm -f "$dir/log.txt"
    (cd "$dir" && PATH="$safe_path" exec "$dir/vorlaken") >"$dir/stdout.txt" 2>&1 &
    pid=$!
    wait_for_line "$dir/log.txt" 60 "MAIN MENU LOOP" || { kill -9 "$pid"; fail "kill $i: no menu: $(tail -5 "$dir/log.txt")"; }
    left=$(temporaries)
    [ -z "$left" ] || { kill -9 "$pid"; fail "start $i left temporary files: $left"; }
    win=$(wait_window) || { kill -9 "$pid"; fail "kill $i: no window"; }
    sleep 1
    start_classic_game
    wait_for_line "$dir/log.txt" 10 " play started" || { kill -9 "$pid"; fail "kill $i: no game"; }
    if [ $((i % 2)) = 1 ]; then
        where="game end"
        kill_after_line "$pid" " play ended" 4 &
        killer=$!
    else
        where="shutdown"
    fi
    play_until_death "$dir/log.txt" || true
    grep -qxF " play ended" "$dir/log.txt" || { kill -9 "$pid"; fail "kill $i: the game did not end"; }
    if [ "$where" = "game end" ]; then
        wait "$killer" || { kill -9 "$pid"; fail "kill $i: no kill at the game end"; }
    else
        sleep 1.5
        # the close button ends the program; the kill falls in the shutdown's saves
        kill_after_line "$pid" "UNINIT" 4 &
        killer=$!
        "$TOOLS_DIR/wm_close" "$win"
        wait "$killer" || { kill -9 "$pid"; fail "kill $i: no kill at shutdown"; }
    fi
    set +e; wait "$pid" 2>/dev/null; set -e
    last=$(grep -v '^$' "$dir/log.txt" | tail -1)
    problems=$(cd "$dir" && "$HOSTILE" verify_stored) || fail "kill $i ($where, after '$last'): $problems"
    left=$(temporaries)
    [ -z "$left" ] || left_behind=$((left_behind + 1))
    echo "kill $i at the $where, after '$last': every stored file loads${left:+; left $left}"
done
# one more start sweeps what the last kill left
rm -f "$dir/log.txt"
(cd "$dir" && PATH="$safe_path" exec "$dir/vorlaken") >"$dir/stdout.txt" 2>&1 &
pid=$!
wait_for_line "$dir/log.txt" 60 "MAIN MENU LOOP" || { kill -9 "$pid"; fail "last start: no menu"; }
left=$(temporaries)
kill -9 "$pid"; set +e; wait "$pid" 2>/dev/null; set -e
[ -z "$left" ] || fail "the last start left temporary files: $left"
problems=$(cd "$dir" && "$HOSTILE" verify_stored) || fail "after the last start: $problems"
echo "ok: $kills kills, $left_behind left temporary files, every start removed them"
