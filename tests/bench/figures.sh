#!/usr/bin/env bash
# The speed figures of a built tree, taken the same way each time so that a change can be
# compared against them:
#   tests/bench/figures.sh [BUILD_DIR] [--no-callgrind]
# BUILD_DIR (default: build in the source tree) is a RelWithDebInfo build. The replay is the
# long30k golden game (GOLDEN=folder overrides tests/golden).
# Wall-clock medians move with the machine's load: each benchmark runs RUNS times (5) and
# the median of its medians is printed. Instruction counts under callgrind are the same from
# run to run (to a few hundred instructions in all); they take some five minutes. The replay
# browser's rescan also gets its system calls a file counted under strace, where it is.
set -euo pipefail

src=$(cd "$(dirname "$0")/../.." && pwd)
build=
callgrind=1
for a in "$@"; do
    case $a in
    --no-callgrind) callgrind=0 ;;
    *) build=$a ;;
    esac
done
build=$(cd "${build:-$src/build}" && pwd)
golden=${GOLDEN:-$src/tests/golden}
replay=$(cd "$golden" && pwd)/long30k.vkr
runs=${RUNS:-5}
bench=$build/tests
for f in "$bench/bench_check" "$bench/bench_draw" "$bench/bench_menu" "$bench/bench_replay_browser" \
         "$build/run/vorlaken" "$replay"; do
    [ -e "$f" ] || { echo "missing $f" >&2; exit 1; }
done

work=$(mktemp -d /tmp/vorlaken-figures.XXXXXX)
trap 'rm -rf "$work"' EXIT
# the game writes beside itself: check a copy of the run folder
cp -r "$build/run" "$work/run"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# the value after WORD in a benchmark's output line
after() { grep -o "$1 [0-9.]*" | awk '{ print $NF }'; }

echo "== wall clock, median of $runs runs each"
for ((i = 0; i < runs; i++)); do "$bench/bench_check" 20 | tail -1; done > "$work/check.txt"
for ((i = 0; i < runs; i++)); do "$bench/bench_draw" "$build/run" "$replay" | tail -1; done > "$work/draw.txt"
for ((i = 0; i < runs; i++)); do "$bench/bench_menu" "$build/run" 3000 | tail -1; done > "$work/menu.txt"
# "20 runs, P passes in S s: R passes/s, M ms per run, ..."
echo "check (bench_check 20):            $(awk '{ print $8 }' "$work/check.txt" | median) passes/s," \
     "$(awk '{ print $10 }' "$work/check.txt" | median) ms per run of $(awk '{ print $3 / $1; exit }' "$work/check.txt") passes"
echo "game frame (bench_draw long30k):   median $(after median < "$work/draw.txt" | median) us," \
     "99th percentile $(after percentile < "$work/draw.txt" | median) us"
echo "menu frame (bench_menu 3000):      median $(after median < "$work/menu.txt" | median) us," \
     "99th percentile $(after percentile < "$work/menu.txt" | median) us"
for ((i = 0; i < runs; i++)); do "$bench/bench_replay_browser" "$work" | tail -1; done > "$work/rescan.txt"
echo "browser rescan (1023 by score):    median $(after median < "$work/rescan.txt" | median) ms"
if command -v strace > /dev/null; then
    # every call of the process, threads included; 1 and 11 rescans differ only by 10 rescans
    syscalls() {
        strace -f -c -o "$work/strace.txt" "$bench/bench_replay_browser" "$work" "$1" > "$work/strace.out"
        awk '$NF == "total" { print $4 }' "$work/strace.txt"
    }
    s1=$(syscalls 1)
    s11=$(syscalls 11)
    files=$(grep -o 'rescan of [0-9]*' "$work/strace.out" | awk '{ print $3 }')
    echo "browser rescan, system calls:      $(awk -v a="$s1" -v b="$s11" -v f="$files" 'BEGIN { printf "%.1f", (b - a) / 10 / f }') a file" \
         "(($s11 - $s1) / 10 rescans / $files files)"
fi
if [ -x "$bench/bench_hostile_files" ]; then
    echo "== refusing hostile files (time and peak resident memory of each, one run)"
    "$bench/bench_hostile_files" "$(mkdir -p "$work/hostile" && echo "$work/hostile")"
fi
if [ -x "$bench/bench_gamepad_file" ]; then
    echo "== a 60 MB gamepad.txt (time and peak resident memory of reading the mapping, one run)"
    "$bench/bench_gamepad_file" 60 "$(mkdir -p "$work/gamepad" && echo "$work/gamepad")" | tail -1
fi

[ "$callgrind" = 1 ] || exit 0
command -v valgrind > /dev/null || { echo "valgrind missing (apt-get install valgrind)" >&2; exit 1; }

# cg OUT LOG COMMAND...: COMMAND under callgrind, its stdout on stdout
cg() {
    local out=$1 log=$2
    shift 2
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" 2> "$log"
}
collected() { awk '/Collected :/ { print $NF }' "$1"; }
# inclusive instructions and calls of the function whose name starts NAME in a callgrind
# file, from its first caller's line ("IR (..)  >  file:NAME... (CALLSx)"), as "IR CALLS"
inclusive() {
    callgrind_annotate --inclusive=yes --tree=calling --auto=no "$1" 2> /dev/null |
        grep -F ":$2" | grep -E '^ *[0-9,]+ .*> .*\([0-9,]+x\)' | head -1 | tr -d ',' |
        sed -E 's/^ *([0-9]+) .*\(([0-9]+)x\).*/\1 \2/'
}

echo "== instructions under callgrind"
# The check's own loop: the game's recording costs the same in both runs and drops out.
cg "$work/c1.out" "$work/c1.log" "$bench/bench_check" 1 > "$work/c1.txt"
cg "$work/c11.out" "$work/c11.log" "$bench/bench_check" 11 > "$work/c11.txt"
ir1=$(collected "$work/c1.log")
ir11=$(collected "$work/c11.log")
p1=$(tail -1 "$work/c1.txt" | awk '{ print $3 }')
p11=$(tail -1 "$work/c11.txt" | awk '{ print $3 }')
echo "check (bench_check 11 minus 1):    $(( (ir11 - ir1) / (p11 - p1) )) per pass" \
     "(($ir11 - $ir1) / ($p11 - $p1) passes)"

# The whole -check of the golden game, start-up included, and its passes alone.
(cd "$work/run" && env -u DISPLAY valgrind --tool=callgrind --callgrind-out-file="$work/vk.out" \
    ./vorlaken -check "$replay" > /dev/null 2> "$work/vk.log")
total=$(collected "$work/vk.log")
read -r ir calls < <(inclusive "$work/vk.out" 'check_pass(')
echo "check (vorlaken -check long30k):   $total in all; check_pass $(( ir / calls )) per pass ($ir / $calls)"

# Only the timed functions count; the two drawing runs go side by side.
cg "$work/draw.out" "$work/draw.log" --toggle-collect='draw_frame(BITMAP*)' \
    "$bench/bench_draw" "$build/run" "$replay" > /dev/null &
draw_pid=$!
cg "$work/menu.out" "$work/menu.log" --toggle-collect='main_menu_callback()' --toggle-collect='draw_menu(*' \
    "$bench/bench_menu" "$build/run" 3000 > /dev/null &
menu_pid=$!
wait "$draw_pid"
wait "$menu_pid"
read -r ir calls < <(inclusive "$work/draw.out" 'draw_frame(')
echo "game frame (bench_draw long30k):   $(( ir / calls )) per frame ($ir / $calls)"
cg "$work/rescan.out" "$work/rescan.log" --toggle-collect='update_file_list(*' \
    "$bench/bench_replay_browser" "$work" > /dev/null
read -r ir calls < <(inclusive "$work/rescan.out" 'update_file_list(')
echo "browser rescan (1023 by score):    $(( ir / calls )) per rescan ($ir / $calls)"
read -r ir1 calls < <(inclusive "$work/menu.out" 'main_menu_callback(')
read -r ir2 calls2 < <(inclusive "$work/menu.out" 'draw_menu(')
echo "menu frame (bench_menu 3000):      $(( (ir1 + ir2) / calls )) per frame" \
     "(main_menu_callback $(( ir1 / calls )), draw_menu $(( ir2 / calls2 )))"
