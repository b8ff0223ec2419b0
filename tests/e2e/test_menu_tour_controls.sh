#!/bin/bash
# Controls and custom-game settings reach "tower.cfg" and the profile's controls block at
# shutdown: LEFT bound to A (its banner captured), ReJump, custom Speed/Floors/Gravity.
# Read back with the game's own loaders (settings_dump).
. "$SOURCE_DIR/tests/e2e/lib.sh"
dump="$TOOLS_DIR/settings_dump"
[ -x "$dump" ] || fail "no $dump"
start_xvfb
dir=$(make_run_copy)
first_start_and_exit "$dir"
"$dump" "$dir" guest >"$dir/before.txt" || fail "the first start stored nothing readable"
val() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }
min() { [ "$1" -lt "$2" ] && echo "$1" || echo "$2"; }
start_to_menu "$dir"
s="$dir/shots"; mkdir -p "$s"

goto_row 5; press_changes Return          # Options
goto_row 2; press_changes Return          # Controls
press_changes Return 0.5                  # LEFT: waits for a key under its banner
capture "$s/bind_banner.png"
[ "$(pixels find "$s/bind_banner.png" 340 300 620 460 255 220 80 30)" -lt 5 ] || fail "no darkened menu"
press_changes a 0.5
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
wait_for_line "$dir/log.txt" 3 "Showing credits" || fail "no credits"
wait_exit "$GAME_PID" 10
[ "$EXIT_RC" = 0 ] || fail "exit status $EXIT_RC"
grep -q "selected" "$dir/log.txt" && fail "a menu code ran: $(grep selected "$dir/log.txt")"

"$dump" "$dir" guest >"$dir/after.txt" || fail "the settings do not load: $(cat "$dir/after.txt")"
b=$dir/before.txt a=$dir/after.txt
expect() { [ "$(val "$a" "$1")" = "$2" ] || fail "$1 is $(val "$a" "$1"), not $2 (before: $(val "$b" "$1"))"; }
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
