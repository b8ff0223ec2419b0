#!/bin/bash
# The profile chooser through "Profile" / "Change Profile" of the real menu: a new profile
# "climber", a switch to the guest and back, Delete refused on the current profile and on the
# guest. (test_profile_delete_window.sh deletes one.)
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb
cd "$(make_run_copy)"
. "$SOURCE_DIR/tests/e2e/screens_lib.sh"

start_game
take_guest_at_first_run
open_profile_menu
menu_to "Change Profile"
open_chooser
wait_shot chooser_open.png 4 light 200 300
tap_until Return "  text entry open"          # the create row
wait_shot create_dialog.png 4 create_field || fail "no name field after the create row"
xdotool type --delay 30 "climber"
wait_shot create_dialog.png 3 typed_in 140 191
tap_until Return "  box CREATE PROFILE"       # "Profile created!"
answer_box "CREATE PROFILE"
answer_box "Profile Changed!"
wait_chooser 10 closed
[ -f profiles/climber/climber.vkp ] || fail "climber was not created: $(ls profiles)"
expect_last_profile climber "the new profile"

switch_to guest
switch_to climber

# Delete on the current profile and on the guest asks nothing and deletes nothing.
open_chooser
chooser_to_row "$(row_of climber)"
tap_until Delete "  chooser keeps row $(row_of climber)"
no_box refused_current.png
if [ "$(row_of climber)" -gt "$(row_of guest)" ]; then tap_until Up "  chooser on row *"   # the guest's row
else tap_until Down "  chooser on row *"; fi
tap_until Delete "  chooser keeps row $(row_of guest)"
no_box refused_guest.png
tap_until Escape "  chooser closed"
[ -f profiles/climber/climber.vkp ] && [ -f profiles/guest/guest.vkp ] || fail "a refused Delete removed files"
expect_last_profile climber "the refused deletes"
leave_sub_menu
exit_from_menu
expect_exit_0 "exit after the chooser"
grep -qxF "Saving profile 'climber'" log.txt || fail "climber was not the profile saved at exit"
echo "ok: the profile chooser through the real menu"

