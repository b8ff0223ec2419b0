#!/bin/bash
# The results' text over a pale floor colour: a guest's panel lines, "Enter your
# initials" and the initials keep a dark edge over two pixels wide around every light
# letter pixel, in the real window. Typing three letters ends the screen.
. "$SOURCE_DIR/tests/e2e/lib.sh"

probe="$BUILD_DIR/tests/results_probe"
[ -x "$probe" ] || fail "missing $probe"
start_xvfb
dir=$(make_run_copy)
cd "$dir"

"$probe" pale >probe.txt 2>probe.err &
pid=$!
_cleanup_pids+=("$pid")
wait_for_line probe.txt 10 "results" || fail "probe did not start: $(cat probe.err)"
win=$(wait_window) || fail "no probe window"
xdotool windowfocus "$win" 2>/dev/null || true

# The panel's lines and the initials, left of the badges: from the logo's top (y 139)
# to below the initials.
box="150 139 470 440"
# Waits until the panel has slid in (the results then take keys) and two captures a fifth
# of a second apart agree over the panel's lines (the initials blink below them).
wait_for_count "  results take keys" 20 || fail "the results take no keys: $(cat probe.txt)"
capture edges_a.png
for i in $(seq 1 100); do
    sleep 0.2
    capture edges_b.png
    [ "$(pixels changed edges_a.png edges_b.png 150 139 490 340 0)" = 0 ] && break
    mv edges_b.png edges_a.png
done
[ "$(pixels changed edges_a.png edges_b.png 150 139 490 340 0)" = 0 ] || fail "the panel did not come to rest"
for shot in edges_a.png edges_b.png; do
    read -r least lights <<<"$(pixels edges "$shot" $box 205 215 230)"
    echo "$shot: least squared distance $least, $lights light pixels"
    [ "$lights" -gt 3000 ] || fail "$shot: too little text in the box ($lights light pixels)"
    [ "$least" -ge 5 ] || fail "$shot: a light letter pixel stands sqrt($least) px from the floor colour"
done
# and the initials' row has its letters, in a capture between two blinks
for i in $(seq 1 20); do
    [ "$(pixels find edges_a.png 280 380 380 440 205 215 230)" -lt 6000 ] && break
    sleep 0.15
    capture edges_a.png
done
[ "$(pixels find edges_a.png 280 380 380 440 205 215 230)" -lt 6000 ] || fail "no initials shown"

xdotool type --delay 60 "abc"
wait_for_line probe.txt 10 "results ended" || fail "the initials did not end the screen: $(cat probe.txt)"
wait_for_line probe.txt 5 "unlock" || fail "no unlock screen"
# Enter counts once the unlock screen has faded in: pressed until it logs its end
for i in $(seq 1 50); do
    grep -qF "unlock ended" probe.txt && break
    press_key Return 0.2
done
wait_for_line probe.txt 5 "unlock ended" || fail "Enter did not end the unlock screen"
wait "$pid" || fail "the probe's exit status: $?"
echo "results text edges ok"
