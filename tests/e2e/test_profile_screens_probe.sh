#!/bin/bash
# The profile screens and the high-score viewer in a real window (a probe runs each
# one over a plain backdrop): the first-run dialog, the chooser, the viewer, the sheet.
. "$SOURCE_DIR/tests/e2e/lib.sh"

probe="$BUILD_DIR/tests/profile_screens_probe"
[ -x "$probe" ] || fail "missing $probe"
dir=$(make_run_copy)
start_xvfb
cd "$dir"

shots="${SHOTS_DIR:-$dir}"
capture() { import -window root "$shots/$1"; }
# Red channel of a pixel of a capture: the panels are light, the darkened backdrop is not.
red() { /usr/bin/convert "$shots/$1" -format "%[fx:int(255*p{$2,$3}.r)]" info:; }
light() { [ "$(red "$1" "$2" "$3")" -gt 150 ] || fail "$1: ($2, $3) is not on a panel"; }
dark() { [ "$(red "$1" "$2" "$3")" -lt 60 ] || fail "$1: ($2, $3) is not the darkened screen"; }

run_probe() {   # mode; leaves the pid in $pid, output in probe.txt
    rm -f probe.txt
    "$probe" "$dir/data/data.dat" $1 >probe.txt 2>probe.err &
    pid=$!
    _cleanup_pids+=("$pid")
    wait_for_line probe.txt 10 "ready" || fail "probe did not start: $(cat probe.err)"
    win=$(wait_window) || fail "no probe window"
    sleep 0.5
}
finish_probe() {
    wait_for_line probe.txt 10 "done" || fail "$1 did not end: $(cat probe.txt)"
    wait "$pid" || fail "$1: exit status $?"
}

# --- first run: a name ------------------------------------------------------------
run_probe first-run
capture first_run.png
light first_run.png 300 250; dark first_run.png 300 400   # the name field over the dimmed screen
xdotool type --delay 40 "my name!"
sleep 0.3
press_key Return 0.15
sleep 0.5
capture welcome.png
press_key Return 0.15
finish_probe "the first-run dialog"
grep -q "done profile=my_name_ lastProfile=my_name_" probe.txt || fail "no new profile: $(cat probe.txt)"
[ -f profiles/my_name_/my_name_.vkp ] || fail "no profile file for my_name_"

# --- first run: Escape gives the guest ----------------------------------------------
run_probe first-run
press_key Escape 0.15
sleep 0.5
capture oh_well.png
press_key Return 0.15
finish_probe "Escape in the first-run dialog"
grep -q "done profile=guest lastProfile=guest" probe.txt || fail "Escape did not give the guest: $(cat probe.txt)"

# --- first run: the close button during entry ---------------------------------------
run_probe first-run
xdotool type --delay 40 "leaver"
"$BUILD_DIR/tests/wm_close" "$win" 2>/dev/null || fail "could not send the close message"
finish_probe "the close button in the first-run dialog"
grep -q "done profile=guest" probe.txt || fail "the close did not give the guest: $(cat probe.txt)"
[ ! -e profiles/leaver ] || fail "a profile was made on close"

# --- the chooser: create climber, switch to guest, delete climber ------------------
# Row of a name in the list the probe printed last.
row_of() { grep '^rows=' probe.txt | tail -1 | sed 's/^rows=//' | tr ',' '\n' | grep -nxF "$1" | cut -d: -f1 | awk '{print $1 - 1}'; }
downs() { local i; for i in $(seq 1 "$1"); do press_key Down 0.1; sleep 0.1; done; }
run_probe "chooser 3"
press_key Return 0.15                # the create row
sleep 0.5
xdotool type --delay 40 "climber"
press_key Return 0.15
sleep 0.5
press_key Return 0.15                # "Profile created!"
sleep 0.5
press_key Return 0.15                # "Profile Changed!"
wait_for_line probe.txt 10 "chooser profile=climber" || fail "climber not current: $(cat probe.txt)"
sleep 1
downs "$(row_of guest)"
press_key Return 0.15
sleep 0.5
press_key Return 0.15                # "Profile Changed!"
wait_for_line probe.txt 10 "chooser profile=guest lastProfile=guest" || fail "guest not current: $(cat probe.txt)"
sleep 1
guest_row=$(row_of guest)
climber_row=$(row_of climber)
downs "$guest_row"
press_key Delete 0.1                 # the current profile: refused without a question
sleep 0.5
capture chooser.png
light chooser.png 200 300
if [ "$climber_row" -gt "$guest_row" ]; then downs $((climber_row - guest_row)); else
    for i in $(seq 1 $((guest_row - climber_row))); do press_key Up 0.1; sleep 0.1; done; fi
press_key Delete 0.1
sleep 0.5
capture delete_question.png
press_key Left 0.1
press_key Return 0.15
sleep 0.5
capture after_delete.png
press_key Escape 0.15
finish_probe "the chooser"
[ ! -e profiles/climber/climber.vkp ] || fail "climber was not deleted"
[ -f profiles/guest/guest.vkp ] || fail "the refused delete removed the guest"
grep -q "done profile=guest lastProfile=guest" probe.txt || fail "guest not kept: $(cat probe.txt)"

# --- the viewer ----------------------------------------------------------------------
run_probe viewer
sleep 1
capture viewer.png
light viewer.png 300 300
press_key a 0.15
finish_probe "the viewer"

# --- high scores: a held Enter does not close it; Down reaches the last table --------
xdotool keydown Return
run_probe scores
sleep 1
xdotool keyup Return
sleep 0.5
kill -0 "$pid" || fail "a held Enter closed the high scores"
xdotool keydown Down
sleep 6
xdotool keyup Down
capture scores_bottom.png
light scores_bottom.png 300 455; dark scores_bottom.png 300 476   # the sheet's bottom edge at 470
press_key Escape 0.15
finish_probe "the high-score viewer"
echo "ok: profile screens and high scores in a window"
