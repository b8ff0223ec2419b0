#!/usr/bin/env bash
# Character folders whose packed "[datafile]" or "[bgmusic]" MIDI tune is damaged (bit
# flips, truncations, lengths that lie; a division or tempo of 0, no length in time), through
# the real binary: a refused packed file shows the character's alert (captured) and the
# character is skipped, a game with the default climber starts and ends; a damaged tune is
# refused as a missing sound, and a game with its character starts and ends (or is quit from
# its pause screen). No crash, no sanitizer report, no hang.
. "$(dirname "$0")/lib.sh"
start_xvfb
safe_path=$(no_xmessage_path)
HOSTILE="$TOOLS_DIR/hostile_files"

no_crash() { # $1 case, $2 exit status, files...
    local what=$1 rc=$2; shift 2
    [ "$rc" -lt 124 ] || fail "$what: exit $rc (hang or crash)"
    ! grep -qE "AddressSanitizer|runtime error:|LeakSanitizer" "$@" 2>/dev/null || fail "$what: sanitizer report"
}

flip_bytes() { # file offset... (negative from the end)
    python3 - "$@" <<'PY'
import sys
p = sys.argv[1]
b = bytearray(open(p, "rb").read())
for at in sys.argv[2:]:
    b[int(at) % len(b)] ^= 0x5A
open(p, "wb").write(bytes(b))
PY
}

# Whether capture $1 shows the alert: Allegro's box of white lines on black in the middle.
alert_in() {
    python3 - "$1" <<'PY'
import subprocess, sys
raw = subprocess.run(["/usr/bin/convert", sys.argv[1], "-crop", "400x120+120+180", "-depth", "8", "rgb:-"],
                     capture_output=True, check=True).stdout
px = [raw[k:k + 3] for k in range(0, len(raw), 3)]
white = sum(1 for p in px if min(p) > 240)
black = sum(1 for p in px if max(p) < 16)
if white < 300 or black < 10000:
    sys.exit("white %d, black %d" % (white, black))
PY
}
# Waits until the alert stands still on the screen (the library draws it after the line),
# its capture in $1; up to 30 s.
wait_alert_shown() {
    local i
    for i in $(seq 1 30); do
        capture_still "$1" 10 "400x120+120+180" && alert_in "$1" >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.2
    done
    fail "$what: no character alert on the screen: $(tail -3 "$dir/log.txt" | tr '\n' '|')"
}

# Starts the game in $dir, answers each character alert with Enter once it is on the
# screen (capturing the first into $1 when given) until the main menu, and starts a
# classic game.
start_to_game() {
    local shot=${1:-} i n=0 answered=0
    : >"$dir/log.txt"
    (cd "$dir" && PATH="$safe_path" exec "$dir/vorlaken") >"$dir/stdout.txt" 2>&1 &
    pid=$!
    _cleanup_pids+=("$pid")
    for i in $(seq 1 300); do
        grep -qxF "MAIN MENU LOOP" "$dir/log.txt" && break
        kill -0 "$pid" 2>/dev/null || break
        n=$(grep -c "^  character alert: " "$dir/log.txt" || true)
        if [ "$n" -gt "$answered" ]; then
            if [ -n "$shot" ] && [ "$answered" = 0 ]; then wait_alert_shown "$shot"
            else wait_alert_shown "$_e2e_tmp/alert_now.png"; fi
            win=$(xdotool search --class allegro 2>/dev/null | head -1 || true)
            [ -z "$win" ] || xdotool key --window "$win" Return 2>/dev/null || true
            answered=$n
        fi
        sleep 0.1
    done
    grep -qxF "MAIN MENU LOOP" "$dir/log.txt" || fail "$what: no main menu: $(tail -5 "$dir/log.txt")"
    win=$(wait_window) || fail "$what: no window"
    xdotool windowfocus "$win" 2>/dev/null || true
    sleep 1
    start_classic_game
    wait_for_line "$dir/log.txt" 10 " play started" || fail "$what: no game: $(tail -5 "$dir/log.txt")"
}

# Plays the started game to its death and ends its results (three initials for a place in
# the tables, else a key), on to the post-game menu.
play_to_post_game() {
    local i
    play_until_death "$dir/log.txt" || fail "$what: the game did not end"
    wait_for_line "$dir/log.txt" 10 " player qualified for highscore" ||
        wait_for_line "$dir/log.txt" 1 " player did not qualify for highscore" || fail "$what: no results"
    sleep 1.5
    if grep -qxF " player qualified for highscore" "$dir/log.txt"; then
        xdotool type --delay 60 xyz
    else   # a press lost on a slow machine is pressed again
        for i in 1 2 3; do press_key Return 0.2; wait_for_line "$dir/log.txt" 3 " replay_menu launched" && break; done
    fi
    wait_for_line "$dir/log.txt" 10 " replay_menu launched" || fail "$what: no post-game menu"
}

# Closes the window and checks the game's end. Sets rc.
close_game() {
    local i
    "$TOOLS_DIR/wm_close" "$win"
    for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$what: the close button did not end the game"; }
    set +e; wait "$pid"; rc=$?; set -e
    no_crash "$what" "$rc" "$dir/stdout.txt"
    [ "$rc" = 0 ] || fail "$what: exit $rc"
}

# --- packed character files: good, lying, truncated, flipped ----------------------------------
dir=$(make_run_copy)
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"
mkdir "$dir/characters/packed_good"
"$HOSTILE" packed_character "$dir/characters/packed_good" none || fail "no packed character"
refused=""
for lie in count size width samples; do
    mkdir "$dir/characters/lie_$lie"
    "$HOSTILE" packed_character "$dir/characters/lie_$lie" "$lie" || fail "no packed character lying: $lie"
    refused="$refused lie_$lie"
done
size=$(stat -c %s "$dir/characters/packed_good/packed_good.dat")
for cut in 3 8 20 $((size / 2)) $((size - 1)); do
    mkdir "$dir/characters/cut_$cut"
    "$HOSTILE" packed_character "$dir/characters/cut_$cut" none || fail "no packed character"
    truncate -s "$cut" "$dir/characters/cut_$cut/cut_$cut.dat"
    refused="$refused cut_$cut"
done
# flips: in the magic, in the packed stream's first, middle and last bytes; a flip inside
# pixels or sounds may still add up, so these only must not crash
for at in 1 12 40 $((size / 2)) -3; do
    name=flip_${at#-}
    [ "$at" -lt 0 ] && name=flip_end${at#-}
    mkdir "$dir/characters/$name"
    "$HOSTILE" packed_character "$dir/characters/$name" none || fail "no packed character"
    flip_bytes "$dir/characters/$name/$name.dat" "$at"
done
flip_bytes "$dir/characters/flip_1/flip_1.dat" 0 2   # the magic itself
refused="$refused flip_1"
what="packed files"
start_to_game "$dir/alert.png"
play_to_post_game
close_game
grep -qxF " packed_good ($dir/characters/packed_good/packed_good.txt): ok" "$dir/log.txt" ||
    fail "the good packed character did not load: $(grep -F packed_good "$dir/log.txt")"
for name in $refused; do
    grep -qF "  character alert: failed loading: characters/$name/$name.dat" "$dir/log.txt" ||
        grep -qF "  character alert: failed loading: $dir/characters/$name/$name.dat" "$dir/log.txt" ||
        fail "$name: no alert: $(grep -F "$name" "$dir/log.txt")"
    grep -qxF " $name ($dir/characters/$name/$name.txt): error" "$dir/log.txt" || fail "$name was not skipped"
done
# the alert is on the screen: Allegro's box of white lines on black in the middle
alert_in "$dir/alert.png" || fail "no character alert on the screen"
if [ -n "${VORLAKEN_SHOTS:-}" ]; then cp "$dir/alert.png" "$VORLAKEN_SHOTS/character_alert.png"; fi
echo "ok: damaged packed characters skipped with their alert, a game played"
rm -rf "$dir"

# --- a climber whose MIDI tune is damaged: the only character, so its game is played -------
dir=$(make_run_copy)
(cd "$dir" && "$TOOLS_DIR/write_config" 0) || fail "write_config failed"
mv "$dir/characters/gorvin_the_skimbo" "$dir/characters/tuned"
(cd "$dir/characters/tuned" && for f in gorvin_the_skimbo.*; do mv "$f" "tuned.${f#*.}"; done)
sed -i 's/gorvin_the_skimbo\.png/tuned.png/' "$dir/characters/tuned/tuned.txt"
printf '[bgmusic] tune.mid\n' >>"$dir/characters/tuned/tuned.txt"
# $1: what lies (none, sysex, meta, track, tracks) or what the player cannot time (division0,
# tempo0div0, tempo0, eot_only, delta0); a tempo, notes in running status, a sysex
tune() {
    python3 - "$dir/characters/tuned/tune.mid" "$1" <<'PY'
import struct, sys
path, lie = sys.argv[1], sys.argv[2]
def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)
sysex = b"\x7e\x7f\x09\x01\xf7"
tempo = b"\x00\x00\x00" if lie.startswith("tempo0") else b"\x07\xa1\x20"
ev = b"\x00\xff\x51\x03" + tempo + b"\x00\xc0\x00"
ev += b"\x00\xf0" + vlq(0x0FFFFFFF if lie == "sysex" else len(sysex)) + sysex
ev += b"\x00\xff\x01" + vlq(0x0FFFFFF0 if lie == "meta" else 4) + b"tune"
for k in range(40):
    ev += (b"\x00\x90" if k == 0 else b"\x00") + bytes([60 + k % 12, 100]) + (b"\x00" if lie == "delta0" else b"\x30") + bytes([60 + k % 12, 0])
ev += b"\x00\xff\x2f\x00"
if lie == "eot_only":
    ev = b"\x00\xff\x2f\x00"
tracks = 200 if lie == "tracks" else 1
division = 0 if lie in ("division0", "tempo0div0") else 96
head = b"MThd" + struct.pack(">IHHH", 6, 0, tracks, division)
length = 0x7FFFFF00 if lie == "track" else len(ev)
open(path, "wb").write(head + b"MTrk" + struct.pack(">I", length) + ev)
PY
}
# Quits the started game from its Escape pause screen, back to the main menu.
quit_to_menu() {
    local i
    press_key Escape 0.2
    wait_for_line "$dir/log.txt" 5 "  game paused with esc" || fail "$what: Escape did not pause"
    sleep 0.3
    press_key Escape 0.2
    wait_for_line "$dir/log.txt" 5 "  game quit from esc pause" || fail "$what: Escape did not quit"
    for i in $(seq 1 50); do [ "$(cursor_row)" = 0 ] && return 0; sleep 0.2; done
    fail "$what: not back in the main menu"
}

# One program run: each game loads its character anew, so each game reads the tune written
# since. A refused tune never plays: its game is quit at once; the two that load are played
# to their end and the next game comes from "Play Again".
first=1
at=menu
for damage in sysex meta track tracks division0 tempo0div0 tempo0 eot_only delta0 cut flips none; do
    what="tune $damage"
    case $damage in
    cut) tune none; truncate -s 40 "$dir/characters/tuned/tune.mid" ;;
    flips) tune none; flip_bytes "$dir/characters/tuned/tune.mid" 9 11 19 25 30 33 -2 ;;
    *) tune "$damage" ;;
    esac
    if [ "$first" = 1 ]; then
        start_to_game
        grep -qxF " tuned ($dir/characters/tuned/tuned.txt): ok" "$dir/log.txt" || fail "$what: the climber did not load"
        first=0
    else
        : >"$dir/log.txt"
        if [ "$at" = menu ]; then
            start_classic_game
        else
            for i in 1 2 3; do press_key Return 0.2; wait_for_line "$dir/log.txt" 3 "  play again selected" && break; done
        fi
        wait_for_line "$dir/log.txt" 10 " play started" || fail "$what: no game: $(tail -5 "$dir/log.txt")"
    fi
    grep -qxF " loading custom character: tuned" "$dir/log.txt" || fail "$what: the game's climber was not loaded"
    case $damage in
    none) ! grep -qF "could not open" "$dir/log.txt" || fail "$what: a sound was refused: $(grep -F "could not open" "$dir/log.txt")" ;;
    flips) ;;   # a flip in a note may still add up
    *) grep -qE "^   \[bgmusic\] +could not open .*characters/tuned/tune\.mid: damaged, or a tune the player cannot time$" "$dir/log.txt" ||
           fail "$what: the tune was not refused: $(grep -F "bgmusic" "$dir/log.txt")" ;;
    esac
    case $damage in
    none|flips) play_to_post_game; at=post_game ;;
    *) quit_to_menu; at=menu ;;
    esac
done
close_game
echo "ok: damaged tunes refused as missing, games played"
echo "hostile characters ok"
