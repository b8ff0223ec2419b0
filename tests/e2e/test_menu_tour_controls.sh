#!/bin/bash
# Controls and custom-game settings reach "tower.cfg" and the profile's controls block at
# shutdown: LEFT bound to A (its banner captured), ReJump, custom Speed/Floors/Gravity.
# Read back with the game's own loaders (settings_dump).
. "$SOURCE_DIR/tests/e2e/lib.sh"
. "$SOURCE_DIR/tests/e2e/settings_lib.sh"
start_settings_tour

goto_row 5; press_changes Return          # Options
goto_row 2; press_changes Return          # Controls
press_changes Return 0.5                  # LEFT: waits for a key under its banner
# the banner darkens the menu within a few frames: a busy machine may show one still bright
for i in $(seq 1 50); do
    capture "$s/bind_banner.png"
    [ "$(pixels find "$s/bind_banner.png" 340 300 620 460 255 220 80 30)" -lt 5 ] && break
    [ "$i" = 50 ] && fail "no darkened menu"
    sleep 0.2
done
press_changes a "  menu bound LEFT"
capture "$s/bound.png"
goto_row 4; press_changes Return          # ReJump
goto_row 5; press_changes Return          # Back
goto_row 3; press_changes Return          # Back to the main menu
goto_row 0; press_changes Return          # Play Game
goto_row 1; press_changes Return          # Custom Game
goto_row 1; press_changes Right           # Speed: one faster
goto_row 2; press_changes Left            # Floors
goto_row 3; press_changes Left            # Gravity
capture "$s/custom_menu.png"
goto_row 4; press_changes Return          # Back
goto_row 2; press_changes Return          # Back to the main menu
goto_row 6; press_changes Return 0.6      # Exit
exit_and_dump_after
expect key_left 1                         # KEY_A
for k in key_right key_fire key_pause key_up key_down key_enter use_joy flash snd_volume msc_volume; do
    expect $k "$(val "$b" $k)"
done
expect jump_hold "$([ "$(val "$b" jump_hold)" = 0 ] && echo -1 || echo 0)"
expect profile.jump_hold "$(val "$a" jump_hold)"
sp=$(val "$b" start_speed)
expect start_speed $((sp > 0 ? sp - 1 : 0))
expect floor_size "$(min $(( $(val "$b" floor_size) + 1 )) 4)"
expect gravity "$(min $(( $(val "$b" gravity) + 1 )) 2)"
echo "ok: controls and custom settings stored"
