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
# Captures $1 again and again (up to 10 s) until "$2 $1 ARGS..." passes: a loaded machine
# draws late. The checks call fail(), so they run in a subshell.
shown() {
    local name=$1 check=$2 i
    shift 2
    for i in $(seq 1 50); do
        capture "$name"
        ( "$check" "$name" "$@" ) >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    "$check" "$name" "$@"
}
field_over_dimmed() { light "$1" 300 250; dark "$1" 300 400; }
sheet_bottom() { light "$1" 300 455; dark "$1" 300 476; }   # the sheet's bottom edge at 470

# Each screen logs as it takes keys (the text entry, the boxes, the chooser's moves): the
# steps wait on those lines of the run's log.txt.
run_probe() {   # mode; leaves the pid in $pid, output in probe.txt
    rm -f probe.txt
    mark_log
    "$probe" "$dir/data/data.dat" $1 >probe.txt 2>probe.err &
    pid=$!
    _cleanup_pids+=("$pid")
    wait_for_line probe.txt 10 "ready" || fail "probe did not start: $(cat probe.err)"
    win=$(wait_window) || fail "no probe window"
}
finish_probe() {
    wait_for_line probe.txt 10 "done" || fail "$1 did not end: $(cat probe.txt)"
    wait "$pid" || fail "$1: exit status $?"
}

# --- first run: a name ------------------------------------------------------------
run_probe first-run
wait_for_count "  text entry open" 10 || fail "no name entry"
shown first_run.png field_over_dimmed   # the name field over the dimmed screen
xdotool type --delay 40 "my name!"
tap_until Return "  box Welcome my_name_!"
capture welcome.png
answer_box "Welcome my_name_!"
finish_probe "the first-run dialog"
grep -q "done profile=my_name_ lastProfile=my_name_" probe.txt || fail "no new profile: $(cat probe.txt)"
[ -f profiles/my_name_/my_name_.vkp ] || fail "no profile file for my_name_"

# --- first run: Escape gives the guest ----------------------------------------------
run_probe first-run
wait_for_count "  text entry open" 10 || fail "no name entry"
tap_until Escape "  box Oh Well..."
capture oh_well.png
answer_box "Oh Well..."
finish_probe "Escape in the first-run dialog"
grep -q "done profile=guest lastProfile=guest" probe.txt || fail "Escape did not give the guest: $(cat probe.txt)"

# --- first run: the close button during entry, as Enter: the name typed is made --------
run_probe first-run
wait_for_count "  text entry open" 10 || fail "no name entry"
xdotool type --delay 40 "leaver"
# Tab opens the entry anew, the name kept: every letter typed has been read before the close
tap_until Tab "  text entry open"
"$BUILD_DIR/tests/wm_close" "$win" 2>/dev/null || fail "could not send the close message"
finish_probe "the close button in the first-run dialog"
grep -q "done profile=leaver lastProfile=leaver" probe.txt || fail "the close did not make the typed profile: $(cat probe.txt)"
[ -f profiles/leaver/leaver.vkp ] || fail "no profile file for leaver"

# --- the chooser: create climber, switch to guest, delete climber ------------------
# Row of a name in the list the probe printed last.
row_of() { grep '^rows=' probe.txt | tail -1 | sed 's/^rows=//' | tr ',' '\n' | grep -nxF "$1" | cut -d: -f1 | awk '{print $1 - 1}'; }
# $2 (default Down) $1 times, each once the last one has moved the cursor.
downs() { local i; for i in $(seq 1 "$1"); do tap_until "${2:-Down}" "  chooser on row *"; done; }
# The next run's chooser, once it takes keys: the last one counts as open until it has slid
# out, and keys pressed before the next one opens are dropped.
next_chooser() {
    wait_for_count "  chooser open" 10 "$1" || fail "no new chooser: $(tail -3 "$(game_log)" | tr '\n' '|')"
    wait_chooser 10 open
}
run_probe "chooser 3"
wait_chooser 10 open
tap_until Return "  text entry open"      # the create row
xdotool type --delay 40 "climber"
tap_until Return "  box CREATE PROFILE"
answer_box "CREATE PROFILE"               # "Profile created!"
opened=$(log_count "  chooser open")
answer_box "Profile Changed!"
wait_for_line probe.txt 10 "chooser profile=climber" || fail "climber not current: $(cat probe.txt)"
next_chooser "$opened"
downs "$(row_of guest)"
tap_until Return "  box Profile Changed!"
opened=$(log_count "  chooser open")
answer_box "Profile Changed!"
wait_for_line probe.txt 10 "chooser profile=guest lastProfile=guest" || fail "guest not current: $(cat probe.txt)"
next_chooser "$opened"
guest_row=$(row_of guest)
climber_row=$(row_of climber)
downs "$guest_row"
# the current profile: refused without a question
tap_until Delete "  chooser keeps row *"
shown chooser.png light 200 300
if [ "$climber_row" -gt "$guest_row" ]; then downs $((climber_row - guest_row)); else
    downs $((guest_row - climber_row)) Up; fi
tap_until Delete "  box Really delete 'climber'?"
capture delete_question.png
hold_until Left "  box on left"
hold_until Return "  box Really delete 'climber'? closed"
capture after_delete.png
tap_until Escape "  chooser closed"
finish_probe "the chooser"
[ ! -e profiles/climber/climber.vkp ] || fail "climber was not deleted"
[ -f profiles/guest/guest.vkp ] || fail "the refused delete removed the guest"
grep -q "done profile=guest lastProfile=guest" probe.txt || fail "guest not kept: $(cat probe.txt)"

# --- the viewer ----------------------------------------------------------------------
run_probe viewer
shown viewer.png light 300 300
# a key closes it: held until it has
xdotool keydown a
wait_for_line probe.txt 10 "done" || { xdotool keyup a; fail "a key did not close the viewer"; }
xdotool keyup a
finish_probe "the viewer"

# --- high scores: a held Enter does not close it; Down reaches the last table --------
xdotool keydown Return
run_probe scores
sleep 1
xdotool keyup Return
sleep 0.5
kill -0 "$pid" || fail "a held Enter closed the high scores"
xdotool keydown Down
shown scores_bottom.png sheet_bottom || { xdotool keyup Down; fail "the sheet did not scroll to its bottom"; }
xdotool keyup Down
xdotool keydown Escape
wait_for_line probe.txt 10 "done" || { xdotool keyup Escape; fail "Escape did not close the high scores"; }
xdotool keyup Escape
finish_probe "the high-score viewer"
echo "ok: profile screens and high scores in a window"
