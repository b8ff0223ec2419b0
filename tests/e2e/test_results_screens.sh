#!/bin/bash
# The results screen and the unlock screen in the real window, run by a probe with a set
# state (a registered profile that ranked up, with a personal best and two table places):
# captures show the logo over the panel at y 139, both badges, the banner, the rank icon
# with "rank up!"; a key ends it; then the unlock screen shows the head picture over the
# darkened menu background until Enter.
. "$SOURCE_DIR/tests/e2e/lib.sh"

probe="$BUILD_DIR/tests/results_probe"
[ -x "$probe" ] || fail "missing $probe"
start_xvfb
dir=$(make_run_copy)
cd "$dir"
after_stop() { [ -z "${VORLAKEN_SHOTS:-}" ] || cp "$dir"/*.png "$VORLAKEN_SHOTS/"; }

"$probe" >probe.txt 2>probe.err &
pid=$!
_cleanup_pids+=("$pid")
wait_for_line probe.txt 10 "results" || fail "probe did not start: $(cat probe.err)"
win=$(wait_window) || fail "no probe window"
xdotool windowfocus "$win" 2>/dev/null || true
# the panel has slid in when the results take keys; the rank icon and the banner come after
# it, and the results log when both have stopped: below the banner (its text runs on) the
# picture then holds still
wait_for_count "  results at rest" 20 || fail "the results never came to rest: $(cat probe.txt)"
capture_still results.png 15 640x459+0+21 || fail "the results never held still"

at_least() {   # picture x y share [tolerance]
    local got
    got=$(python3 "$SOURCE_DIR/tests/e2e/match_picture.py" "$dir/results_or_unlock.png" "$1" "$2" "$3" "${5:-8}")
    python3 -c "import sys; sys.exit(0 if $got >= $4 else 1)" || fail "$1 at ($2, $3): only $got of it shows"
}
cp results.png results_or_unlock.png
logo_h=$(/usr/bin/convert logo.png -format %h info:)
top=$((139 + logo_h + 3))
at_least logo.png c 139 0.9
at_least icon.png 20 320 0.9
at_least best.png 476 $((top + 10)) 0.9
at_least place.png 498 $((top + 10)) 0.7     # the place's digit stands on it
at_least place.png 476 $((top + 30 + 10)) 0.7   # the floor: a place only
# The banner: the band darkens the top rows; the text in its two greys runs through it.
python3 - "$dir/results.png" <<'PY' || fail "no banner at the top"
import subprocess, sys
raw = subprocess.run(["/usr/bin/convert", sys.argv[1], "-crop", "640x21+0+0", "-depth", "8", "rgb:-"],
                     capture_output=True, check=True).stdout
px = [tuple(raw[k:k + 3]) for k in range(0, len(raw), 3)]
band = sum(1 for p in px if p == (20, 40, 60))
grey = sum(1 for p in px if p[0] == p[1] == p[2] and p[0] in (150, 200))
below = subprocess.run(["/usr/bin/convert", sys.argv[1], "-format", "%[pixel:p{600,30}]", "info:"],
                       capture_output=True, text=True, check=True).stdout
if band > len(px) // 20 or grey < 20:
    sys.exit("band pixels left undarkened: %d, text pixels: %d (below: %s)" % (band, grey, below))
PY

press_key space 0.2
wait_for_line probe.txt 5 "results ended" || fail "a key did not end the results: $(cat probe.txt)"
wait_for_line probe.txt 5 "unlock" || fail "no unlock screen"
wait_for_count "  unlock takes keys" 10 || fail "the unlock screen did not fade in"
capture unlock.png
cp unlock.png results_or_unlock.png
# the fade-in's last step still lies over the picture (about 6 %)
at_least head.png c 20 0.9 24
# The background under the darkening (158 of 255), with that last fade step over it.
python3 - "$dir/unlock.png" "$dir/background.png" <<'PY' || fail "the background is not darkened as it should be"
import subprocess, sys
def px(path, x, y):
    out = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "-crop", "1x1+%d+%d" % (x, y), "rgb:-"],
                         capture_output=True, check=True).stdout
    return tuple(out[:3])
bad = []
for x, y in ((10, 470), (630, 470), (10, 250), (600, 200)):
    got, bg = px(sys.argv[1], x, y), px(sys.argv[2], x, y)
    if any(not (0.30 * b - 3 <= a <= 0.42 * b + 3) for a, b in zip(got, bg)):
        bad.append(((x, y), got, bg))
if bad:
    sys.exit("darkened background differs: %s" % bad)
PY
grep -q "unlock ended" probe.txt && fail "the unlock screen ended before a key"
press_key Return 0.2
wait_for_line probe.txt 5 "unlock ended" || fail "Enter did not end the unlock screen"
for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the probe did not end"
echo "results screens ok"
