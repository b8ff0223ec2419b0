#!/bin/bash
# The profile chooser through "Profile" / "Change Profile" of the real menu: a new profile
# "climber", a switch to the guest and back, Delete refused on the current profile and on the
# guest. (test_profile_delete_window.sh deletes one.)
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb
[ -x "$TOOLS_DIR/config_tool" ] || fail "missing $TOOLS_DIR/config_tool"
cd "$(make_run_copy)"
. "$SOURCE_DIR/tests/e2e/screens_lib.sh"

# The chooser's list area at (200, 300): light while no box covers and dims it.
no_box() { capture "$1"; light "$1" 200 300; }
dimmed() { [ "$(red "$1" 200 300)" -lt 130 ] || fail "$1: no box over the list: $(rgb "$1" 200 300)"; }
open_chooser() { tap Return 0.8; }            # the sub-menu's cursor rests on "Change Profile"
# Opens the chooser, picks a profile's row and closes the "Profile Changed!" box.
switch_to() {
    open_chooser
    taps Down "$(row_of "$1")"
    tap Return 0.6
    tap Return 0.8
    expect_last_profile "$1" "the switch to $1"
}

start_game
pass_first_run
open_profile_menu
tap Down                                      # "Change Profile"
open_chooser
wait_shot chooser_open.png 4 light 200 300
tap Return 0.6                                # the create row
xdotool type --delay 30 "climber"
sleep 0.3
capture create_dialog.png
tap Return 0.6                                # "Profile created!"
tap Return 0.6                                # "Profile Changed!"
tap Return 0.8
[ -f profiles/climber/climber.vkp ] || fail "climber was not created: $(ls profiles)"
expect_last_profile climber "the new profile"

switch_to guest
switch_to climber

# Delete on the current profile and on the guest asks nothing and deletes nothing.
open_chooser
taps Down "$(row_of climber)"
tap Delete 0.6
no_box refused_current.png
[ "$(row_of climber)" -gt "$(row_of guest)" ] && taps Up 1 || taps Down 1   # the guest's row
tap Delete 0.6
no_box refused_guest.png
tap Escape 0.8
[ -f profiles/climber/climber.vkp ] && [ -f profiles/guest/guest.vkp ] || fail "a refused Delete removed files"
expect_last_profile climber "the refused deletes"
leave_sub_menu
exit_from_menu
expect_exit_0 "exit after the chooser"
grep -qxF "Saving profile 'climber'" log.txt || fail "climber was not the profile saved at exit"
echo "ok: the profile chooser through the real menu"

