#!/bin/bash
# Focus loss and return stop and restart the menu music once each; after a switch
# to full screen and back the focus still reaches the program.
. "$SOURCE_DIR/tests/e2e/lib.sh"

probe="$BUILD_DIR/tests/frame_focus_probe"
[ -x "$probe" ] || fail "missing $probe"
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlaken-focus.XXXXXX")
_cleanup_dirs+=("$work")
start_xvfb
cd "$work"

"$probe" >probe.txt 2>probe.err &
pid=$!
_cleanup_pids+=("$pid")
wait_for_line probe.txt 10 "ready" || fail "probe did not start: $(cat probe.err)"
win=$(wait_window) || fail "no probe window"

xclock -geometry 100x100+500+0 >/dev/null 2>&1 &
_cleanup_pids+=("$!")
other=""
for i in $(seq 1 50); do
    other=$(xdotool search --class xclock 2>/dev/null | head -1 || true)
    [ -n "$other" ] && break
    sleep 0.1
done
[ -n "$other" ] || fail "no second window to take the focus"

count() { grep -c -- "$1" probe.txt || true; }

# Gives the focus to $1 and waits for the probe's line number $3 of kind $2.
focus_and_expect() {
    local target=$1 line=$2 n=$3 i
    xdotool windowfocus "$target" 2>/dev/null || true
    for i in $(seq 1 50); do
        [ "$(count "$line")" -ge "$n" ] && return 0
        sleep 0.1
    done
    fail "after focusing $target expected '$line' x$n; probe said: $(cat probe.txt)"
}

xdotool windowfocus "$win" 2>/dev/null || true
sleep 0.3
focus_and_expect "$other" "menu music stopped" 1
focus_and_expect "$win" "menu music started" 2
sleep 0.3
[ "$(count "menu music stopped")" = 1 ] || fail "stopped more than once: $(cat probe.txt)"
grep -q "(2 playing)" probe.txt && fail "menu music stacked: $(cat probe.txt)"

# Full screen and back, then the focus again.
xdotool windowfocus "$win" 2>/dev/null || true
press_key F2 0.15
wait_for_line probe.txt 10 "window=0" || fail "no switch to full screen: $(cat probe.txt)"
sleep 0.3
press_key F2 0.15
wait_for_line probe.txt 10 "window=1" || fail "no switch back to a window: $(cat probe.txt)"
win=$(wait_window) || fail "no window after the switch"
xdotool windowfocus "$win" 2>/dev/null || true
sleep 0.3
focus_and_expect "$other" "menu music stopped" 2
focus_and_expect "$win" "menu music started" 3

kill "$pid" 2>/dev/null || true
echo "ok: focus changes stop and restart the menu music"
