#!/bin/bash
# Through the real menu: "Profile" / "View Profile" shows the page (panel, pages, rank icon,
# hint) and a key closes it; "High Scores" over fifteen full tables (written with the game's
# own save_config) stays open on the held Enter that opened it, Down reaches the last table,
# and Escape closes it.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_xvfb
cd "$(make_run_copy)"
. "$SOURCE_DIR/tests/e2e/screens_lib.sh"

# The main menu's panel behind "Play Game" (light text on a dark blue panel) is not covered.
menu_up() { capture "$1"; [ "$(rgb "$1" 600 300 | cut -d, -f3)" -gt 60 ] && dark "$1" 600 300; }

"$TOOLS_DIR/config_tool" full-scores || fail "could not write the tables"
start_game
pass_first_run
wait_shot menu.png 4 menu_up || fail "no main menu"   # once the box over it has gone

# --- the viewer ----------------------------------------------------------------------
open_profile_menu
hold_until Return "  menu chose View Profile"
rank_icon() { is_rgb "$1" 112 385 154,154,163 || fail "no rank icon left of the panel: $(rgb "$1" 112 385)"; }
wait_shot viewer.png 4 rank_icon              # slid in: the icon stands at its place
light viewer.png 300 300                      # the page's panel
viewer_gone() { [ "$(red "$1" 300 300)" != "$(red viewer.png 300 300)" ]; }
# the key is held until the viewer has gone: it reads the key's state once a frame
xdotool keydown a
wait_shot viewer_closed.png 4 viewer_gone || { xdotool keyup a; fail "a key did not close the viewer"; }
xdotool keyup a
leave_sub_menu

# --- high scores ---------------------------------------------------------------------
hold_until Down "  menu on High Scores"      # Back left the cursor on "Profile"
# Enter is one of the player's controls: the sheet comes up once it is let go, and stays.
xdotool keydown Return
wait_for_count "  menu chose High Scores" 10 || { xdotool keyup Return; fail "Enter did not choose High Scores"; }
sleep 1                                       # held on over the sheet
capture scores_enter_held.png
xdotool keyup Return
# (105, 200): the sheet's left margin, left of every title and row
wait_shot scores_held.png 4 light 105 200    # up after the held Enter, and not closed by it
sleep 0.5
capture scores_held.png
light scores_held.png 105 200
sheet_bottom() { light "$1" 300 455 && dark "$1" 300 476; }    # the sheet's bottom edge at 470
xdotool keydown Down                          # scrolls the sheet down to its end
wait_shot scores_bottom.png 10 sheet_bottom || { xdotool keyup Down; fail "the sheet did not scroll to its bottom"; }
xdotool keyup Down
press_key Escape
wait_shot scores_closed.png 4 menu_up || fail "Escape did not close the high scores"
exit_from_menu
expect_exit_0 "exit after the high scores"
echo "ok: the profile viewer and the high scores through the real menu"
