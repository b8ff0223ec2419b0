#!/bin/bash
# A relative path on the command line names the file from the folder the command was typed
# in, though the program works in its own folder: the README's check of a profile's last
# game from the repository's root, other folders and paths, and a replay played from the
# command line. A name only the program's folder holds is not that file.
# headless: no display, run beside the unit tests
. "$SOURCE_DIR/tests/e2e/lib.sh"

fixture="$SOURCE_DIR/tests/golden/climb_7001.vkr"
[ -f "$fixture" ] || fail "missing $fixture"

# A repository's root with the build's run folder where the README's first command puts it.
root=$(mktemp -d "$_e2e_tmp/root.XXXXXX")
mkdir -p "$root/build" "$root/other"
mv "$(make_run_copy)" "$root/build/run"
# The README's check of the guest's last game, as it is written there, on a fresh build: no
# game has been played, so there is none and the report says "error"; the README says so.
readme="$SOURCE_DIR/README.md"
readme_check=$(tr '\n' ' ' <"$readme" | grep -o '`build/run/vorlaken -check build/run/profiles/guest/replays/last_game.vkr -all`' |
    head -1 | tr -d '`')
[ -n "$readme_check" ] || fail "the README has no check of the guest's last game"
set +e
(cd "$root" && unset DISPLAY && $readme_check) >"$root/report.xml" 2>/dev/null
rc=$?
set -e
[ "$rc" = 1 ] && grep -q 'status="error"' "$root/report.xml" ||
    fail "the README's check on a fresh build: exit $rc: $(head -c 300 "$root/report.xml")"
tr '\n' ' ' <"$readme" | grep -qF 'last game, once a game has been played (before that there is none, and the report says `status="error"`): `build/run/vorlaken -check build/run/profiles/guest/replays/last_game.vkr -all`' ||
    fail "the README does not say that its check of the last game needs a game played first"

game="$root/build/run/profiles/newbie/replays"
mkdir -p "$game"
cp "$fixture" "$game/last_game.vkr"
cp "$fixture" "$root/build/run/only_here.vkr"
unset DISPLAY

# Runs the check from folder $1 with the program $2 and the arguments after them; the
# report in $root/report.xml, the exit status in $rc.
check_from() {
    local folder=$1 program=$2
    shift 2
    set +e
    (cd "$folder" && "$program" "$@") > "$root/report.xml" 2> "$root/stderr.txt"
    rc=$?
    set -e
}

check_from / "$root/build/run/vorlaken" -check -all "$game/last_game.vkr"
[ "$rc" = 0 ] || fail "check by the absolute path exited $rc: $(head -c 300 "$root/report.xml")"
grep -q 'file_status="ok"' "$root/report.xml" || fail "check by the absolute path: $(head -c 300 "$root/report.xml")"
cp "$root/report.xml" "$root/expected.xml"

# folder | program | replay path: each the same report as by the absolute path
while IFS='|' read -r folder program path; do
    check_from "$root$folder" "$program" -check "$path" -all
    [ "$rc" = 0 ] || fail "from $folder, $path: exit $rc: $(head -c 300 "$root/report.xml") $(tail -3 "$root/stderr.txt")"
    cmp -s "$root/expected.xml" "$root/report.xml" ||
        fail "from $folder, $path: another report than by the absolute path: $(head -c 300 "$root/report.xml")"
done <<EOF
|build/run/vorlaken|build/run/profiles/newbie/replays/last_game.vkr
/build/run/profiles/newbie/replays|../../../vorlaken|./last_game.vkr
/build/run/profiles/newbie/replays|$root/build/run/vorlaken|last_game.vkr
/other|$root/build/run/vorlaken|../build/run/profiles/newbie/../newbie/replays/last_game.vkr
EOF

# Names that are no file from where they were typed: refused, the report naming them as now.
check_from "$root/other" "$root/build/run/vorlaken" -check -all only_here.vkr
[ "$rc" = 1 ] || fail "a name only the program's folder holds: exit $rc"
grep -qx '.*<vkrcheck_results status="error">only_here.vkr</vkrcheck_results>' "$root/report.xml" ||
    fail "a name only the program's folder holds: $(head -c 300 "$root/report.xml")"

# A folder removed under the command has no name left: a relative path is refused, an
# absolute one still taken.
mkdir "$root/gone"
set +e
(cd "$root/gone" && rmdir "$root/gone" && "$root/build/run/vorlaken" -check -all last_game.vkr) > "$root/report.xml"
rc=$?
set -e
[ "$rc" = 1 ] || fail "a relative path from a removed folder: exit $rc"
grep -q '<vkrcheck_results status="error">last_game.vkr</vkrcheck_results>' "$root/report.xml" ||
    fail "a relative path from a removed folder: $(head -c 300 "$root/report.xml")"
mkdir "$root/gone"
set +e
(cd "$root/gone" && rmdir "$root/gone" && "$root/build/run/vorlaken" -check -all "$game/last_game.vkr") > "$root/report.xml"
rc=$?
set -e
[ "$rc" = 0 ] && cmp -s "$root/expected.xml" "$root/report.xml" ||
    fail "an absolute path from a removed folder: exit $rc: $(head -c 300 "$root/report.xml")"

# A replay played from the command line: read from the folder typed in (the start then
# ends at the graphics step, there being no display).
log="$root/build/run/log.txt"
check_from "$game" "$root/build/run/vorlaken" last_game.vkr
grep -qxF "Loading $game/last_game.vkr" "$log" || fail "the replay was not taken from where it was typed: $(grep Loading "$log")"
if grep -q 'Failed!' "$log" || grep -q 'not a vaild' "$root/report.xml"; then
    fail "the replay typed from its folder was not loaded: $(grep -A1 Loading "$log")"
fi

echo "ok: relative paths taken from the folder they were typed in"
