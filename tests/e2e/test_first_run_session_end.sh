#!/bin/bash
# The first-run dialog ended by the session's end: a name typed and Enter, then SIGTERM or the
# X server gone while "Welcome NAME!" is up; SIGTERM while the entry holds a name; the close
# button on an empty entry. A name makes its profile, the last one in tower.cfg, stored at
# the end; an empty entry leaves the guest.
. "$SOURCE_DIR/tests/e2e/lib.sh"
start_window_test
dump="$TOOLS_DIR/settings_dump"

end_by_close() {
    "$TOOLS_DIR/wm_close" "$win" || fail "$what: could not send the close message"
    wait_exit "$pid" 20
    [ "$EXIT_RC" = 0 ] || fail "$what: exit status $EXIT_RC: $(tail -4 "$dir/log.txt" | tr '\n' '|')"
}

# end where name ("-": nothing typed)
cases="term welcome quitter
display_lost welcome leaving
term entry typed
close entry -"
while read -r end where name; do
    what="$end at the first-run $where, name '${name#-}'"
    [ "$name" = - ] && name=
    dir=$(make_run_copy)
    start_game_safe
    wait_for_count "  text entry open" 20 || fail "$what: no name entry at the first start"
    if [ -n "$name" ]; then
        xdotool type --delay 30 "$name"
        # Tab opens the entry anew, the name kept: every letter typed has been read
        tap_until Tab "  text entry open"
    fi
    if [ "$where" = welcome ]; then
        tap_until Return "  box Welcome $name!"
        wait_box "Welcome $name!"
    fi
    "end_by_$end"
    "$dump" "$dir" >"$dir/settings.txt" || fail "$what: tower.cfg does not load"
    last=$(sed -n 's/^lastProfile //p' "$dir/settings.txt")
    if [ -n "$name" ]; then
        [ "$last" = "$name" ] || fail "$what: tower.cfg names $last, not $name"
        "$dump" "$dir" "$name" >/dev/null || fail "$what: no profile $name: $(ls "$dir/profiles" | tr '\n' ' ')"
        grep -qxF "Saving profile '$name'" "$dir/log.txt" || fail "$what: $name was not stored at the end"
    else
        [ "$last" = guest ] || fail "$what: tower.cfg names $last, not guest"
        [ "$(ls "$dir/profiles")" = guest ] || fail "$what: profiles are $(ls "$dir/profiles" | tr '\n' ' ')"
    fi
    echo "ok: $what: ${name:-guest} is the last profile"
done <<<"$cases"
