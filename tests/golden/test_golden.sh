#!/usr/bin/env bash
# Whole-game fixtures: the real binary's check of a recorded game must give every
# figure an independent re-simulation gave (results, speed-up and jump levels, key
# counts, each combo and jump sequence in order).
#   test_golden.sh DIR        the folder holds matching NAME.vkr / NAME.expected pairs
#   test_golden.sh DIR NAME   NAME.vkr re-simulates to NAME.expected
. "$SOURCE_DIR/tests/e2e/lib.sh"

golden=${1:?golden fixtures folder}
name=${2:-}
[ -d "$golden" ] || fail "golden fixtures folder missing: $golden (set VORLAKEN_GOLDEN_DIR)"

if [ -z "$name" ]; then
    shopt -s nullglob
    replays=("$golden"/*.vkr)
    [ ${#replays[@]} -gt 0 ] || fail "no *.vkr in $golden"
    for f in "${replays[@]}"; do
        [ -f "${f%.vkr}.expected" ] || fail "$(basename "$f") has no .expected"
    done
    for f in "$golden"/*.expected; do
        [ -f "${f%.expected}.vkr" ] || fail "$(basename "$f") has no .vkr"
    done
    echo "ok: ${#replays[@]} fixtures"
    exit 0
fi

replay="$golden/$name.vkr"
expected="$golden/$name.expected"
[ -f "$replay" ] || fail "missing $replay"
[ -f "$expected" ] || fail "missing $expected"

run=$(make_run_copy)
set +e
(cd "$run" && env -u DISPLAY ./vorlaken -check -all -keys "$replay") > "$run/report.xml" 2> "$run/stderr.txt"
rc=$?
set -e
[ "$rc" = 0 ] || fail "check of $name exited $rc: $(tail -c 400 "$run/report.xml") $(tail -5 "$run/stderr.txt")"
grep -q 'file_status="ok"' "$run/report.xml" || fail "check of $name did not load the replay: $(head -c 400 "$run/report.xml")"

awk -f "$SOURCE_DIR/tests/golden/report_figures.awk" "$run/report.xml" > "$run/actual.txt"
if ! diff -u "$expected" "$run/actual.txt" > "$run/diff.txt"; then
    echo "--- $name: expected (-) against the game's report (+), first differences:" >&2
    head -n 40 "$run/diff.txt" >&2
    fail "$name: $(grep -c '^+[^+]' "$run/diff.txt") figures of the report differ from $(wc -l < "$expected") expected"
fi
echo "ok: $name, $(wc -l < "$expected") figures"
