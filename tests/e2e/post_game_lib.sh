# Shared by the post-game window tests (source after lib.sh, with $dir a run copy and
# $safe_path set): starts the program, plays a guest's first game from the menu, climbed
# with held keys until the scroll drops him from a floor, enters initials, and waits for
# the post-game replay menu. Sets pid and win.
play_to_post_game_menu() {
    local results
    results=$(log_count "  results take keys")
    scored_game first_game_from_menu
    wait_for_line "$dir/log.txt" 5 " play ended" || fail "the game did not end"
    # the guest's first game enters the empty tables: three initials end the results
    wait_for_line "$dir/log.txt" 10 " player qualified for highscore" || fail "no results: $(tail -5 "$dir/log.txt")"
    wait_for_count "  results take keys" 15 "$results" || fail "the results take no keys: $(tail -5 "$dir/log.txt")"
    xdotool type --delay 80 xyz
    wait_for_line "$dir/log.txt" 15 " replay_menu launched" || fail "no post-game menu: $(tail -5 "$dir/log.txt")"
}

# before another try: a run copy as the program found it
fresh_start() { rm -rf "$dir/profiles" "$dir/tower.cfg" "$dir/log.txt"; LOG_FROM=0; }

# From the post-game menu: Save Replay chosen, and its form's name field open.
open_save_form() {
    local entries
    menu_to "Save Replay"
    entries=$(log_count "  text entry open")
    hold_until Return "  menu chose Save Replay"
    wait_for_line "$dir/log.txt" 5 "  save replay selected" || fail "Save Replay was not chosen"
    wait_for_count "  text entry open" 10 "$entries" || fail "no name field"
}
