#!/bin/bash
# Graphics and sound options reach "tower.cfg" and the profile at shutdown: Eye Candy,
# Fullscreen on and off (both log lines, 640x480 again), Sound to 0, Music up two steps.
# Read back with the game's own loaders (settings_dump).
. "$SOURCE_DIR/tests/e2e/lib.sh"
. "$SOURCE_DIR/tests/e2e/settings_lib.sh"
start_settings_tour

goto_row 5; press_changes Return          # Options
press_changes Return                      # GFX Options
goto_row 2; press_changes Left            # Eye Candy: the next caption
goto_row 3; press_changes Return 1.5      # Fullscreen on
wait_for_line "$dir/log.txt" 3 "Switching to fullscreen (640x480)" || fail "no switch to full screen"
capture "$s/fullscreen.png"
[ "$(pixels size "$s/fullscreen.png")" = "640 480" ] || fail "full screen is not 640x480"
press_changes Return 1.5                  # and off
wait_for_line "$dir/log.txt" 3 "Switching to window (640x480)" || fail "no switch back to a window"
WIN=$(wait_window) || fail "no window after the switch"
xdotool windowfocus "$WIN" 2>/dev/null || true
capture "$s/window_again.png"
[ "$(xdotool getwindowgeometry "$WIN" | awk '/Geometry/ { print $2 }')" = "640x480" ] || \
    fail "the window is not 640x480 again"
goto_row 4; press_changes Return          # Back to Options
goto_row 1; press_changes Return          # Sound Options
press_to_limit Left                       # Sound down to 0
goto_row 1; press_changes Right; press_changes Right   # Music up two steps
capture "$s/sound.png"
goto_row 2; press_changes Return          # Back
goto_row 3; press_changes Return          # Back to the main menu
goto_row 6; press_changes Return 0.6      # Exit
exit_and_dump_after
expect flash "$(min $(( $(val "$b" flash) + 1 )) 2)"
expect profile.flash "$(val "$a" flash)"
expect full_screen 0
expect snd_volume 0
expect profile.snd_volume 0
expect msc_volume "$(min $(( $(val "$b" msc_volume) + 50 )) 250)"
expect profile.msc_volume "$(val "$a" msc_volume)"
for k in jump_hold start_speed floor_size gravity key_left key_right key_fire key_pause; do
    expect $k "$(val "$b" $k)"
done
echo "ok: graphics and sound options stored"
