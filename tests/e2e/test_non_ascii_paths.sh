#!/usr/bin/env bash
# Run folders whose paths are not ASCII: one under "josé/Spiele/Vorläken" (UTF-8, with the
# locale that makes the library take file names as UTF-8) and one under a byte that is no
# UTF-8. In each: the menu; a profile and a replay named with such letters, made outside the
# game, listed and opened (the chooser switches to the profile, the browser plays the replay);
# a game, its replay saved, browsed and played back; nothing written under another name.
. "$(dirname "$0")/lib.sh"
start_xvfb
base=$(cd "$_e2e_tmp" && pwd -P)
mkdir -p "$base/bot"
(cd "$base/bot" && "$TOOLS_DIR/bot" . 1 1 >games.txt) || fail "the bot failed"

# The profiles in the chooser's order (the folder's own), as bytes: row 0 creates one.
row_of() {
    python3 - "$dir/profiles" "$1" <<'PY'
import os, sys
top, want = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
rows = [n for n in os.listdir(top) if not n.startswith(b".")
        and os.path.isfile(os.path.join(top, n, n + b".vkp"))]
print(rows.index(want) + 1)
PY
}
no_broken_replay() {
    if _log_lines | grep -E "could not be read|Checksum failed|bad record count|is shorter than" >&2; then
        fail "$1: a replay was taken for broken"
    fi
}
# In the browser on row 1: Enter plays it to its end (Right held runs it fast), a key ends
# its results and the browser comes back.
play_browser_row_1() {
    local results opens started ended
    tap_until Down "  browser on row 1"
    capture "$1"
    no_broken_replay "$1"
    results=$(log_count "  results take keys") opens=$(log_count "  browser open")
    started=$(log_count " play started") ended=$(log_count "  replay ended after death")
    press_key Return 0.2
    wait_for_count " play started" 10 "$started" || fail "Enter did not play the replay ($1)"
    xdotool keydown Right
    wait_for_count "  replay ended after death" 120 "$ended" || { xdotool keyup Right; fail "the replay did not end ($1)"; }
    xdotool keyup Right
    wait_for_count "  results take keys" 15 "$results" || fail "the replay's results take no keys ($1)"
    press_key x 0.2
    wait_for_count "  browser open" 15 "$opens" || fail "the browser did not open again ($1)"
}

# $1 run folder, $2 profile handle, $3 replay file name (made outside the game)
run_in() {
    dir=$1
    local handle=$2 named=$3 reps saved
    mkdir -p "$dir"
    copy_install_into "$dir"
    (cd "$dir" && "$TOOLS_DIR/make_profile" "$handle") || fail "make_profile $handle failed"
    reps="$dir/profiles/$handle/replays"
    mkdir -p "$reps"
    cp "$base/bot/bot_1.vkr" "$reps/$named"
    start_at_menu "$dir" 0 LANG=C.UTF-8 LC_ALL=C.UTF-8
    win=$(wait_window)
    grep -qxF "   $dir/" "$dir/log.txt" || fail "the log does not name the run folder as it is"
    capture menu.png

    # --- the profile: listed in the chooser, chosen, current --------------------------
    menu_to Profile
    hold_until Return "  menu chose Profile"
    menu_to "Change Profile"
    hold_until Return "  menu chose Change Profile"
    wait_chooser 10 open
    local row i
    row=$(row_of "$handle")
    for i in $(seq 1 "$row"); do tap_until Down "  chooser on row *"; done
    capture chooser.png
    tap_until Return "  box Profile Changed!"
    answer_box "Profile Changed!"
    wait_chooser 10 closed
    hold_until Escape "  menu chose Back"
    capture menu_as_profile.png

    # --- the replay named beyond ASCII: listed and played ------------------------------
    menu_to "Load Replay"
    hold_until Return "  menu chose Load Replay"
    wait_for_count "   opening profiles/$handle/replays/" 5 || fail "the browser did not open the profile's replays: $(grep opening "$dir/log.txt")"
    wait_for_count "  browser open" 10 || fail "the browser takes no keys"
    play_browser_row_1 browser_named.png
    tap_until Escape "  browser closed"

    # --- a game as that profile, its replay saved --------------------------------------
    local menus
    menus=$(log_count " replay_menu launched")
    hold_until Up "  menu on *"
    menu_to "Play Game" Up
    start_classic_game
    wait_for_count " play started" 10 1 || fail "no game started"
    play_until_death "$dir/log.txt" || fail "the game never ended: $(tail -3 "$dir/log.txt")"
    wait_for_count "  results take keys" 15 1 || fail "the game's results take no keys"
    press_key x 0.2
    wait_for_count " replay_menu launched" 20 "$menus" || fail "no post-game menu: $(tail -5 "$dir/log.txt")"
    menu_to "Save Replay"
    local entries
    entries=$(log_count "  text entry open")
    hold_until Return "  menu chose Save Replay"
    wait_for_count "  text entry open" 10 "$entries" || fail "no file name field"
    tap_until Return "  text entry open"        # the file name, suggested
    xdotool type --delay 80 "first try"
    tap_until Return "  box Replay saved."
    answer_box "Replay saved."
    saved=$(last_logged "  saving replay: ")
    saved=${saved#"profiles/$handle/replays/"}
    [ -f "$reps/$saved" ] || fail "no saved replay: $(last_logged "  saving replay: ") in $(ls "$reps")"
    cp "$reps/$saved" "$dir/saved_copy.vkr"
    menu_to "Main Menu"
    hold_until Return "  menu chose Main Menu"

    # --- the saved replay browsed and played: the folder holds it alone besides ".." ---
    mkdir -p "$dir/aside"
    for f in "$reps"/*; do [ "$f" = "$reps/$saved" ] || mv "$f" "$dir/aside/"; done
    hold_until Down "  menu on *" 20          # back in the main menu, which takes keys
    menu_to "Load Replay"
    hold_until Return "  menu chose Load Replay"
    wait_for_count "  browser open" 10 2 || fail "the browser did not open again"
    play_browser_row_1 browser_saved.png
    tap_until Escape "  browser closed"
    "$TOOLS_DIR/wm_close" "$win"
    wait_exit "$game_pid" 20
    [ "$EXIT_RC" = 0 ] || fail "exit status $EXIT_RC: $(tail -5 "$dir/log.txt")"
    no_broken_replay "the whole run"
    grep -qxF "Saving profile '$handle'" "$dir/log.txt" || fail "the profile saved at exit is not $handle"

    # the saved game re-simulates, under the profile's name as it is: the report writes each
    # byte beyond ASCII as a character reference
    report=$(cd "$dir" && ./vorlaken -check -all saved_copy.vkr)
    local xml_name
    xml_name=$(python3 -c 'import os, sys; print("".join(chr(b) if b < 128 else "&#x%02X;" % b for b in os.fsencode(sys.argv[1])))' "$handle")
    grep -qF "<name>$xml_name</name>" <<<"$report" || fail "the replay's name: $(grep '<name>' <<<"$report"), not $xml_name"
    tiny=$(cd "$dir" && ./vorlaken -check -tiny saved_copy.vkr)
    grep -qF "<result>match</result>" <<<"$tiny" || fail "$saved does not re-simulate"
    echo "ok: $(printf '%q' "$dir"): profile, replay, game and playback"
}

after_stop() {
    # doubly converted names ("é" as "Ã©") or the font's stand-in "^" would be files made
    # under another name
    find "$base" \( -name $'*\xc3\x83*' -o -name '*^*' \) -print | head -3
}

run_in "$base/home/jos"$'\xc3\xa9'"/Spiele/Vorl"$'\xc3\xa4'"ken" "Jos"$'\xc3\xa9' "Gipfelst"$'\xc3\xbc'"rmer.vkr"
strange=$(find "$base" \( -name $'*\xc3\x83*' -o -name '*^*' \) -print)
[ -z "$strange" ] || fail "files under converted names: $strange"
run_in "$base/latin1_"$'\xe9'"t"$'\xe9'"/Vorlaken" "Jos"$'\xe9' $'\xe9t\xe9.vkr'
strange=$(find "$base" \( -name $'*\xc3\x83*' -o -name $'*\xc3\xa9t*' -o -name '*^*' \) -print)
[ -z "$strange" ] || fail "files under converted names: $strange"
echo "ok: run folders, profiles and replays named beyond ASCII"
