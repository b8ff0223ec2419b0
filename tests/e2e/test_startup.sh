#!/usr/bin/env bash
# Start-up, command line and shutdown of the real binary.
# headless: no display, run beside the unit tests
. "$(dirname "$0")/lib.sh"

notice="No exception handler present, RPTs will not be generated"
header=$'Vorlaken v1.5.1 - log file\n----------------------------'

# --- check mode without a display: a replay that does not load -------------
dir=$(make_run_copy)
set +e
out=$(env -u DISPLAY "$dir/vorlaken" -check missing.vkr); rc=$?
set -e
[ "$rc" = 1 ] || fail "check of a missing replay: exit $rc, wanted 1"
[ "$out" = "$notice<vkrcheck_results status=\"error\">missing.vkr</vkrcheck_results>" ] \
    || fail "check of a missing replay printed: $out"
[ "$(cat "$dir/log.txt")" = "$header" ] || fail "check mode wrote to the log: $(cat "$dir/log.txt")"
[ ! -e "$dir/tower.cfg" ] || fail "check mode wrote tower.cfg"

# Upper-case switches, two files (the last wins), an escaped name, a lone -check.
set +e
out=$(env -u DISPLAY "$dir/vorlaken" -CHECK first.vkr "a&b<c>.vkr" -ALL -bogus); rc=$?
set -e
[ "$rc" = 1 ] && [ "$out" = "$notice<vkrcheck_results status=\"error\">a&amp;b&lt;c&gt;.vkr</vkrcheck_results>" ] \
    || fail "escaped error element: rc=$rc out=$out"
set +e
out=$(env -u DISPLAY "$dir/vorlaken" -check); rc=$?
set -e
[ "$rc" = 1 ] && [ "$out" = "$notice<vkrcheck_results status=\"error\"></vkrcheck_results>" ] \
    || fail "lone -check: rc=$rc out=$out"
# The program's own path "-check" with no replay: a check run that ends as a lone -check,
# never the menu over unloaded data.
set +e
out=$(cd "$dir" && env -u DISPLAY bash -c 'exec -a -check ./vorlaken'); rc=$?
set -e
[ "$rc" = 1 ] && [ "$out" = "$notice<vkrcheck_results status=\"error\"></vkrcheck_results>" ] \
    || fail "argv[0] -check without a replay: rc=$rc out=$out"
[ "$(cat "$dir/log.txt")" = "$header" ] || fail "argv[0] -check wrote to the log"

# --- two arguments without -check: the option message ------------------------
set +e
out=$(env -u DISPLAY "$dir/vorlaken" -jumps some.vkr); rc=$?
set -e
[ "$rc" = 1 ] || fail "bad option: exit $rc"
grep -qF "<-jumps>" <<<"$out" && grep -qF "is not a vaild option." <<<"$out" \
    || fail "bad option message missing: $out"
grep -qF "*** Erroneous option (-jumps)" "$dir/log.txt" || fail "bad option not logged"
! grep -qF "* Failed to initialize the game *" "$dir/log.txt" || fail "second message shown for a bad option"

# --- a single argument that is neither a replay nor a profile ---------------
for arg in nobody.vkp "../../etc/passwd" "$(printf 'x%.0s' $(seq 1 40)).vkp"; do
    set +e
    out=$(env -u DISPLAY "$dir/vorlaken" "$arg"); rc=$?
    set -e
    [ "$rc" = 1 ] || fail "dropped file $arg: exit $rc"
    grep -qF "is not a vaild Vorlaken profile." <<<"$out" || fail "profile message missing for $arg: $out"
done

# --- no display, normal start: fails cleanly at the graphics step -----------
set +e
out=$(env -u DISPLAY "$dir/vorlaken"); rc=$?
set -e
[ "$rc" = 1 ] || fail "start without display: exit $rc"
grep -qF "Failed to set graphics mode." <<<"$out" || fail "graphics failure message missing: $out"
grep -qF "* Failed to initialize the game *" "$dir/log.txt" || fail "failure line missing"
echo "startup (headless) ok"
