#!/bin/bash
# The first start of a fresh run folder asks for a profile name over the faded-in menu:
# a typed name makes the profile and the next start does not ask; Escape takes the guest;
# the close button during entry ends the program as Enter would: the name typed is the profile.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb

# The name field of the dialog: a white box in a grey frame.
dialog_shown() { is_rgb "$1" 300 250 255,255,255 && is_rgb "$1" 129 249 80,80,80; }
only_guest() { [ "$(ls profiles)" = guest ] || fail "$1: profiles are $(ls profiles | tr '\n' ' ')"; }

# --- a name ------------------------------------------------------------------------
cd "$(make_run_copy)"
. "$SOURCE_DIR/tests/e2e/screens_lib.sh"
start_game
wait_shot first_run.png 5 dialog_shown || fail "no name dialog on the first start"
wait_for_count "  text entry open" 10 || fail "the name entry takes no keys"
light first_run.png 480 180                # the dialog's panel
# The snow of the faded-in menu shows through, darkened (about 240 in the plain menu).
v=$(red first_run.png 20 440); [ "$v" -gt 40 ] && [ "$v" -lt 130 ] || fail "no dimmed menu behind the dialog: $v"
xdotool type --delay 30 "my name!"
tap_until Return "  box Welcome my_name_!"
wait_shot welcome.png 3 light 320 200      # the box
dialog_shown welcome.png && fail "no box after the name"
answer_box "Welcome my_name_!"
wait_shot menu_after_name.png 4 light 20 440 # the menu, no longer dimmed
dialog_shown menu_after_name.png && fail "the dialog is still up after the box"
exit_from_menu
expect_exit_0 "exit after a name"
[ -f profiles/my_name_/my_name_.vkp ] || fail "no profile my_name_: $(ls profiles)"
expect_last_profile my_name_ "after a name"
grep -qxF "Saving profile 'my_name_'" log.txt || fail "my_name_ was not the profile saved at exit"

# The next start does not ask, and finds the new profile.
start_game
wait_shot second_start.png 5 light 20 440  # the menu, faded in and not dimmed
hold_until Escape "  menu on Exit"         # the menu takes the keys, no dialog
[ "$(log_count "  text entry open")" = 0 ] || fail "the second start asked again"
capture second_start.png
dialog_shown second_start.png && fail "the second start shows the dialog"
light second_start.png 20 440
grep -qxF " loading 'my_name_'" log.txt || fail "my_name_ not loaded: $(grep -F loading log.txt)"
exit_from_menu
expect_exit_0 "the second start"
config_line | grep -qx "lastProfile=my_name_ timesStarted=2" || fail "after the second start: $(config_line)"

# --- Escape ------------------------------------------------------------------------
cd "$(make_run_copy)"
start_game
wait_shot escape_dialog.png 5 dialog_shown || fail "no name dialog"
wait_for_count "  text entry open" 10 || fail "the name entry takes no keys"
xdotool type --delay 30 "nobody"
tap_until Escape "  box Oh Well..."
wait_shot oh_well.png 3 light 320 200
answer_box "Oh Well..."
exit_from_menu
expect_exit_0 "exit after Escape"
only_guest "after Escape"
expect_last_profile guest "after Escape"

# --- the close button during entry -----------------------------------------------------
cd "$(make_run_copy)"
start_game
wait_shot close_dialog.png 5 dialog_shown || fail "no name dialog"
wait_for_count "  text entry open" 10 || fail "the name entry takes no keys"
xdotool type --delay 30 "leaver"
wait_shot close_typed.png 3 typed_in 132 240
# Tab opens the entry anew, the name kept: every letter typed has been read before the close
tap_until Tab "  text entry open"
"$TOOLS_DIR/wm_close" "$win" || fail "could not send the close message"
expect_exit_0 "the close during entry"
[ -f profiles/leaver/leaver.vkp ] || fail "the close made no profile leaver: $(ls profiles | tr '\n' ' ')"
expect_last_profile leaver "after the close"
grep -qxF "Saving profile 'leaver'" log.txt || fail "leaver was not the profile saved at the close"
echo "ok: the first-run dialog through the real start"
