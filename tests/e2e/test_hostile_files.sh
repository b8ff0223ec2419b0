#!/usr/bin/env bash
# Hostile and damaged files through the real binary: each case ends without a crash, a
# sanitizer report or a hang, with the expected message, log line or report.
. "$(dirname "$0")/lib.sh"
start_xvfb
safe_path=$(no_xmessage_path)
HOSTILE="$TOOLS_DIR/hostile_files"
BOT="$TOOLS_DIR/bot"
notice="No exception handler present, RPTs will not be generated"

# A crash or a sanitizer's report fails the case, wherever it shows.
no_crash() { # $1 case, $2 exit status, files...
    local what=$1 rc=$2; shift 2
    [ "$rc" -lt 124 ] || fail "$what: exit $rc (hang or crash)"
    ! grep -qE "AddressSanitizer|runtime error:|LeakSanitizer" "$@" 2>/dev/null || fail "$what: sanitizer report"
}

# Starts the game in $1 until the main menu, answering any alert with Enter, then closes it
# by the window's button. Sets rc.
start_and_close() {
    local dir=$1 pid win i
    (cd "$dir" && PATH="$safe_path" exec "$dir/vorlaken") >"$dir/stdout.txt" 2>&1 &
    pid=$!
    for i in $(seq 1 120); do
        grep -qxF "Welcome to Vorlaken" "$dir/log.txt" 2>/dev/null && break
        kill -0 "$pid" 2>/dev/null || break
        win=$(xdotool search --class allegro 2>/dev/null | head -1 || true)
        [ -z "$win" ] || xdotool key --window "$win" Return 2>/dev/null || true
        sleep 0.5
    done
    win=$(wait_window) || { kill "$pid" 2>/dev/null; fail "$dir: no window"; }
    grep -qxF "Welcome to Vorlaken" "$dir/log.txt" || { kill "$pid"; fail "$dir: no main menu: $(tail -5 "$dir/log.txt")"; }
    "$TOOLS_DIR/wm_close" "$win"
    for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$dir: close button did not end the game"; }
    set +e; wait "$pid"; rc=$?; set -e
}

# A start that must fail with a message box text. Sets rc.
start_failing() {
    local dir=$1; shift
    set +e
    (cd "$dir" && PATH="$safe_path" "$(command -v timeout)" 60 "$dir/vorlaken" "$@") >"$dir/stdout.txt" 2>&1
    rc=$?
    set -e
}

flip_byte() { # file offset
    python3 - "$1" "$2" <<'PY'
import sys
p, at = sys.argv[1], int(sys.argv[2])
b = bytearray(open(p, "rb").read())
b[at % len(b)] ^= 0x5A
open(p, "wb").write(bytes(b))
PY
}

# --- an oversized picture as a character's frame sheet: skipped, the game starts -------------
dir=$(make_run_copy)
mkdir "$dir/characters/huge"
printf '[frames] huge.png\n' > "$dir/characters/huge/huge.txt"
python3 - "$dir/characters/huge/huge.png" <<'PY'
import struct, sys, zlib
ihdr = struct.pack(">IIBBBBB", 65536, 65537, 8, 3, 0, 0, 0)
chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"PLTE", b"\0" * 768)
png += chunk(b"IDAT", zlib.compress(b"\0" * 64))
open(sys.argv[1], "wb").write(png.ljust(1106, b"\0"))
PY
start_and_close "$dir"
no_crash "oversized sheet" "$rc" "$dir/stdout.txt"
[ "$rc" = 0 ] || fail "oversized sheet: exit $rc"
echo "ok: oversized sheet skipped"

# --- damaged data files: a few flips and truncations of each ----------------------------------
for damage in "flip 100" "flip 700001" "flip -20" "cut 5000" "cut 1"; do
    set -- $damage
    for file in data.dat sfx15.dat loading.dat; do
        # the silent game takes a whole start: two of its damages are enough
        if [ "$file" = sfx15.dat ] && [ "$damage" != "flip 100" ] && [ "$damage" != "cut 5000" ]; then continue; fi
        dir=$(make_run_copy)
        f="$dir/data/$file"
        if [ "$1" = flip ]; then flip_byte "$f" "$2"; else truncate -s "$2" "$f"; fi
        case $file in
        data.dat|loading.dat)
            start_failing "$dir"
            no_crash "$file $damage" "$rc" "$dir/stdout.txt"
            want="Failed to load datafile."
            [ "$file" = loading.dat ] && want="Failed to load loader datafile."
            [ "$rc" = 1 ] || fail "$file $damage: exit $rc"
            grep -qF "$want" "$dir/stdout.txt" || fail "$file $damage: no '$want': $(cat "$dir/stdout.txt")"
            ;;
        sfx15.dat)
            start_and_close "$dir"
            no_crash "$file $damage" "$rc" "$dir/stdout.txt"
            [ "$rc" = 0 ] || fail "$file $damage: exit $rc"
            grep -qxF " could not load data/sfx15.dat" "$dir/log.txt" || fail "$file $damage: sounds loaded"
            ;;
        esac
        rm -rf "$dir"
    done
done
echo "ok: damaged data files refused"

# --- FIFOs in place of the log, the settings file, the profile, a character's text, a replay --
dir=$(make_run_copy)
mkdir -p "$dir/profiles/guest/replays"
mkfifo "$dir/log.txt" "$dir/tower.cfg" "$dir/profiles/guest/guest.vkp" "$dir/pipe.vkr"
mkdir "$dir/characters/piped"
mkfifo "$dir/characters/piped/piped.txt"
set +e
out=$(cd "$dir" && env -u DISPLAY timeout 20 ./vorlaken -check pipe.vkr); rc=$?
set -e
no_crash "FIFO replay" "$rc"
[ "$out" = "$notice<vkrcheck_results status=\"error\">pipe.vkr</vkrcheck_results>" ] || fail "FIFO replay: $rc $out"
[ -p "$dir/log.txt" ] || fail "FIFO log: replaced"
rm "$dir/log.txt" "$dir/tower.cfg" "$dir/profiles/guest/guest.vkp"   # the start waits on the log; the shutdown saves over the others
# a profile file that cannot be opened is kept, not taken as missing (the unit tests' table
# has the FIFO among them): here only the settings file is one
mkfifo "$dir/tower.cfg"
start_and_close "$dir"
no_crash "FIFOs" "$rc" "$dir/stdout.txt"
[ "$rc" = 0 ] || fail "FIFOs: exit $rc"
grep -qxF "Resetting to default config" "$dir/log.txt" || fail "FIFO tower.cfg was not taken as missing"
echo "ok: a FIFO settings file counts as missing"

# --- a 4,095-character argument: its message box text is cut ---------------------------------
dir=$(make_run_copy)
long=$(printf 'x%.0s' $(seq 1 4095))
start_failing "$dir" "$long"
no_crash "long argument" "$rc" "$dir/stdout.txt"
[ "$rc" = 1 ] || fail "long argument: exit $rc"
grep -qF "..." "$dir/stdout.txt" || fail "long argument: text not cut: $(head -c 300 "$dir/stdout.txt")"
! grep -qF "$(printf 'x%.0s' $(seq 1 1001))" "$dir/stdout.txt" || fail "long argument: more than 1000 characters shown"

# --- replays: a huge pass count ends within the bound; control characters stay well-formed ----
dir=$(make_run_copy)
"$BOT" "$dir" 1 1 >/dev/null || fail "the headless player failed"
"$HOSTILE" huge_passes "$dir/bot_1.vkr" "$dir/huge.vkr" || fail "no huge replay"
"$HOSTILE" control_chars "$dir/bot_1.vkr" "$dir/ctl.vkr" || fail "no control-character replay"
for r in huge ctl; do
    set +e
    (cd "$dir" && env -u DISPLAY timeout 120 ./vorlaken -check -all "$r.vkr") >"$dir/$r.out" 2>"$dir/$r.err"; rc=$?
    set -e
    no_crash "$r replay" "$rc" "$dir/$r.out" "$dir/$r.err"
    [ "$rc" = 0 ] || fail "$r replay: exit $rc"
    sed "1s/^$notice//" "$dir/$r.out" > "$dir/$r.xml"
    python3 -c "import xml.dom.minidom,sys; xml.dom.minidom.parse(sys.argv[1])" "$dir/$r.xml" \
        || fail "$r replay: the report is no XML: $(head -c 400 "$dir/$r.xml")"
done
grep -qF '<floor>0</floor>' "$dir/huge.xml" || fail "huge replay: what was reached is not reported"
grep -qF '&#x241B;[2J' "$dir/ctl.xml" || fail "control characters: escape not written as its symbol"
! grep -qP '\x1b' "$dir/ctl.xml" || fail "control characters: raw escape in the report"
echo "ok: replays checked within the bound, reports well-formed"

# --- timesStarted at its largest value saturates ----------------------------------------------
dir=$(make_run_copy)
(cd "$dir" && "$HOSTILE" times_started 2147483647) || fail "no tower.cfg"
start_and_close "$dir"
no_crash "timesStarted" "$rc" "$dir/stdout.txt"
grep -qxF "Game started 2147483647 times" "$dir/log.txt" || fail "count: $(grep -F "Game started" "$dir/log.txt")"
rm "$dir/log.txt"
start_and_close "$dir"
grep -qxF "Game started 2147483647 times" "$dir/log.txt" || fail "stored count: $(grep -F "Game started" "$dir/log.txt")"
echo "ok: hostile files"
