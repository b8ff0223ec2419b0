# Shared by the window tests that store settings through the menus (source after lib.sh): the
# guest's settings as the game's own loaders read them (settings_dump), before and after.
dump="$TOOLS_DIR/settings_dump"
[ -x "$dump" ] || fail "no $dump"
# The value of key $2 in the dump $1.
val() { awk -v k="$2" '$1 == k { print $2 }' "$1"; }
# The smaller of two numbers.
min() { [ "$1" -lt "$2" ] && echo "$1" || echo "$2"; }

# A run copy past its first start, its settings then in $dir/before.txt, the game at its menu.
start_settings_tour() {
    start_menu_test
    "$dump" "$dir" guest >"$dir/before.txt" || fail "the first start stored nothing readable"
    start_to_menu "$dir"
}

# After "Exit": credits, status 0, no menu code run; the settings then in $a, those before in $b.
exit_and_dump_after() {
    wait_for_line "$dir/log.txt" 3 "Showing credits" || fail "no credits"
    wait_exit "$GAME_PID" 10
    [ "$EXIT_RC" = 0 ] || fail "exit status $EXIT_RC"
    grep -q "selected" "$dir/log.txt" && fail "a menu code ran: $(grep selected "$dir/log.txt")"
    "$dump" "$dir" guest >"$dir/after.txt" || fail "the settings do not load: $(cat "$dir/after.txt")"
    b=$dir/before.txt a=$dir/after.txt
}

# Fails unless key $1 is $2 after the exit.
expect() { [ "$(val "$a" "$1")" = "$2" ] || fail "$1 is $(val "$a" "$1"), not $2 (before: $(val "$b" "$1"))"; }
