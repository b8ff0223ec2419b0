#!/bin/bash
# Games played by the headless player re-simulate in the real binary's check mode with
# the results they claim; a report is the same every time; a claim not reached is refused.
# headless: no display, run beside the unit tests
. "$SOURCE_DIR/tests/e2e/lib.sh"

BOT="$BUILD_DIR/tests/bot"
[ -x "$BOT" ] || fail "headless player not built: $BOT"
SEEDS=${BOT_SEEDS:-240}

run=$(make_run_copy)
out="$run/bot_replays"
mkdir -p "$out"
"$BOT" "$out" 1 "$SEEDS" --long > "$out/games.txt" || fail "the headless player failed"

# the cases the games must include
grep -q 'ccc1=[1-9]' "$out/games.txt" || fail "no game reached a speed-up"
grep -Eq 'combo=([2-9][0-9]|1[0-9])' "$out/games.txt" || fail "no game with a combo of 10 floors or more"
grep -q '^limit_fidget.vkr .*records=63999' "$out/games.txt" || fail "no game reached the record limit"
grep -Eq 'floor=0 .*died=0 closed=1' "$out/games.txt" || fail "no game that never climbs"

check_one() {
    local r
    r=$(cd "$1" && ./vorlaken -check -tiny "$2") || { echo "EXIT $2"; return; }
    case "$r" in
        *"<result>match</result>"*) ;;
        *) echo "MISMATCH $2" ;;
    esac
}
export -f check_one
bad=$(ls "$out"/bot_*.vkr "$out"/limit_*.vkr | xargs -P 4 -I{} bash -c 'check_one "$0" "{}"' "$run")
[ -z "$bad" ] || fail "replays that do not re-simulate: $bad"

# the same replay twice gives the same report, byte for byte
first="$out/bot_1.vkr"
(cd "$run" && ./vorlaken -check -all "$first") > "$run/report1.txt"
(cd "$run" && ./vorlaken -check -all "$first") > "$run/report2.txt"
cmp -s "$run/report1.txt" "$run/report2.txt" || fail "two checks of one replay differ"
grep -q '<actual_results>' "$run/report1.txt" || fail "full report lacks the actual results"
grep -q '<combos>' "$run/report1.txt" || fail "-all report lacks the combos"

# a claim the game did not reach
r=$(cd "$run" && ./vorlaken -check -tiny "$out/tampered_1.vkr")
case "$r" in *"<result>mismatch</result>"*) ;; *) fail "a changed claim was not refused: $r" ;; esac

echo "ok: $(grep -c . "$out/games.txt") games re-simulated"
