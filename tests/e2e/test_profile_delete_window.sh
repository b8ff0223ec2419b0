#!/bin/bash
# The profile chooser through "Profile" / "Change Profile" of the real menu: climber,
# made by the first-run dialog, deleted (Delete, Left, Enter) with its files once the guest is
# current; then Delete on the guest, current, asks nothing.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb
cd "$(make_run_copy)"
. "$SOURCE_DIR/tests/e2e/screens_lib.sh"

start_game
wait_for_count "  text entry open" 20 || fail "no name entry at the first start"
wait_shot first_run.png 5 first_run_field || fail "no name dialog on the first start"
xdotool type --delay 30 "climber"
wait_shot typed.png 3 typed_in 132 240
tap_until Return "  box Welcome climber!"
answer_box "Welcome climber!"
[ -f profiles/climber/climber.vkp ] || fail "climber was not created: $(ls profiles)"
open_profile_menu
menu_to "Change Profile"
switch_to guest

open_chooser
chooser_to_row "$(row_of climber)"
wait_shot chooser_list.png 4 light 200 300
tap_until Delete "  box Really delete 'climber'?"
wait_shot delete_question.png 4 dimmed
hold_until Left "  box on left"
hold_until Return "  box Really delete 'climber'? closed"
wait_shot after_delete.png 4 light 200 300   # the box closed over the list
[ ! -e profiles/climber ] || fail "climber's files are left: $(ls -R profiles/climber)"
[ "$(profile_rows)" = guest ] || fail "profiles left: $(profile_rows)"
tap_until Down "  chooser on row 1"           # the guest, current: refused
tap_until Delete "  chooser keeps row 1"
no_box refused_after_delete.png
[ -f profiles/guest/guest.vkp ] || fail "the guest is gone"
tap_until Escape "  chooser closed"
expect_last_profile guest "after the delete"
leave_sub_menu
exit_from_menu
expect_exit_0 "exit after the delete"
grep -qxF "Saving profile 'guest'" log.txt || fail "the guest was not the profile saved at exit"
echo "ok: a profile deleted in the chooser"
