#!/usr/bin/env bash
# The speed figures of a built tree, taken the same way each time so that a change can be
# compared against them:
#   tests/bench/figures.sh [BUILD_DIR] [--no-callgrind]
# BUILD_DIR (default: build in the source tree) is a RelWithDebInfo build. The replay is the
# long30k golden game (GOLDEN=folder overrides tests/golden).
# Wall-clock medians move with the machine's load: each benchmark runs RUNS times (5) and
# the median of its medians is printed. Instruction counts under callgrind are the same from
# run to run (to a few hundred instructions in all); they take some six minutes, and each
# figure of a function is held against the whole counts of its runs (TOLERANCE, below). The
# replay browser's rescan also gets its system calls a file counted under strace, where it is.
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
for t in valgrind callgrind_annotate nm c++filt; do
    command -v "$t" > /dev/null || { echo "$t missing (apt-get install valgrind binutils)" >&2; exit 1; }
done

# Every run collects everything. A name given to --toggle-collect is a pattern that also
# takes what the function holds (its lambdas, its ".cold" part), and collection stops inside
# those: such a figure once left out the rescan's visit of every file. A figure that names a
# function is that function's inclusive count, found by its exact linker name and summed
# over its callers, in a run of B operations less that in a run of A, over B - A. The whole
# count of the one run less that of the other, over B - A, holds it: the two differ only by
# the benchmark's own loop around the function (its clock reads and kept times), well under
# TOLERANCE per cent (0.1). A wider gap, or calls that are not one an operation, is said
# loudly and fails the script once every figure is out.
tolerance=${TOLERANCE:-0.1}
faults=0
fault() { echo "*** FIGURE FAULT: $*" >&2; faults=$((faults + 1)); }

# cg OUT LOG COMMAND...: COMMAND under callgrind, its stdout on stdout
cg() {
    local out=$1 log=$2
    shift 2
    valgrind --tool=callgrind --demangle=no --callgrind-out-file="$out" "$@" 2> "$log"
}
collected() { awk '/Collected :/ { print $NF }' "$1"; }
# symbol BIN NAME: the linker's name of BIN's function whose C++ name is NAME, or of the one
# specialised copy the compiler made in its place ("NAME [clone .constprop.0]"); its
# ".cold" or ".part" pieces run inside it and are not it. Anything but one fails.
symbol() {
    nm --defined-only "$1" | awk 'NF == 3 { print $3 }' > "$work/nm.txt"
    c++filt < "$work/nm.txt" | paste "$work/nm.txt" - | awk -F'\t' -v name="$2" '
        substr($2, 1, length(name)) == name {
            rest = substr($2, length(name) + 1)
            if (rest == "" || rest ~ /^( \[clone \.(constprop|isra)\.[0-9]+\])+$/) { print $1; n++ }
        }
        END { exit n == 1 ? 0 : 1 }' ||
        { echo "no single function $2 in $1" >&2; exit 1; }
}
# calls_of OUT SYMBOL: "IR CALLS", the inclusive instructions and the calls of SYMBOL in the
# callgrind file OUT, over every caller ("IR (..)  >   file:SYMBOL (CALLSx) [binary]")
calls_of() {
    callgrind_annotate --inclusive=yes --tree=calling --threshold=100 --auto=no "$1" 2> /dev/null |
        awk -v sym="$2" '
            / >   / && match($0, /:[^: ]+ \([0-9,]+x\)/) {
                s = substr($0, RSTART + 1, RLENGTH - 1)
                n = index(s, " (")
                if (substr(s, 1, n - 1) != sym) next
                c = substr(s, n + 2); gsub(/[,x)]/, "", c)
                ir = $1; gsub(",", "", ir)
                total += ir; calls += c
            }
            END { printf "%.0f %.0f\n", total, calls }'
}
# per_op WHAT B_OUT A_OUT OPS LABEL=SYMBOL...: the labelled functions' count an operation, in
# the callgrind file of B operations less that of A, into $figure (and the sums into $parts)
per_op() {
    local what=$1 b=$2 a=$3 ops=$4 pair irb cb ira ca sum=0
    shift 4
    parts=
    for pair in "$@"; do
        read -r irb cb < <(calls_of "$b" "${pair#*=}")
        read -r ira ca < <(calls_of "$a" "${pair#*=}")
        [ $((cb - ca)) = "$ops" ] || fault "$what: ${pair%%=*} called $((cb - ca)) times more, not $ops"
        sum=$((sum + irb - ira))
        parts="$parts${parts:+, }${pair%%=*} ($irb - $ira)"
    done
    figure=$((sum / ops))
}
# hold WHAT WHOLE OPS: the all-collected line under $figure, and the check of the one by the other
hold() {
    local gap
    gap=$(awk -v f="$figure" -v w="$2" 'BEGIN { printf "%.3f", 100 * (f - w) / w }')
    echo "  all collected:                   $2 per $1 (the whole counts' difference / $3), $gap% apart"
    awk -v g="$gap" -v t="$tolerance" 'BEGIN { exit (g < 0 ? -g : g) <= t ? 0 : 1 }' ||
        fault "$1: the figure $figure is $gap% from the whole count's $2 (tolerance $tolerance%)"
}

update_file_list=$(symbol "$bench/bench_replay_browser" 'update_file_list(char const*)')
draw_frame=$(symbol "$bench/bench_draw" 'draw_frame(BITMAP*)')
main_menu_callback=$(symbol "$bench/bench_menu" 'main_menu_callback()')
draw_menu=$(symbol "$bench/bench_menu" 'draw_menu(BITMAP*, Tmenu*, Tmenu_params*, int, int, int)')
check_pass=$(symbol "$build/run/vorlaken" 'check_pass(Tgame_context&)')

echo "== instructions under callgrind (every run collects everything)"
# The two long runs go side by side with the rest: the game drawn (its pair, the same game
# not drawn, is short) and the menu drawn 3000 times (its pair 100 times, the fewest).
cg "$work/draw.out" "$work/draw.log" "$bench/bench_draw" "$build/run" "$replay" > "$work/draw.cg.txt" &
draw_pid=$!
cg "$work/menu.out" "$work/menu.log" "$bench/bench_menu" "$build/run" 3000 > /dev/null &
menu_pid=$!

# The check's own loop: the game's recording costs the same in both runs and drops out.
cg "$work/c1.out" "$work/c1.log" "$bench/bench_check" 1 > "$work/c1.txt"
cg "$work/c11.out" "$work/c11.log" "$bench/bench_check" 11 > "$work/c11.txt"
ir1=$(collected "$work/c1.log")
ir11=$(collected "$work/c11.log")
p1=$(tail -1 "$work/c1.txt" | awk '{ print $3 }')
p11=$(tail -1 "$work/c11.txt" | awk '{ print $3 }')
echo "check (bench_check 11 minus 1):    $(( (ir11 - ir1) / (p11 - p1) )) per pass" \
     "(($ir11 - $ir1) / ($p11 - $p1) passes, the whole counts)"

# The whole -check of the golden game, start-up included, and its passes alone. The game
# checks one replay a run and a check cannot be cut short, so this one has no second run
# to be held against: its passes are counted in a run that collects everything.
(cd "$work/run" && env -u DISPLAY valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/vk.out" \
    ./vorlaken -check "$replay" > /dev/null 2> "$work/vk.log")
total=$(collected "$work/vk.log")
read -r ir calls < <(calls_of "$work/vk.out" "$check_pass")
[ "$calls" -gt 0 ] || { fault "check_pass: no call counted"; calls=1; }
echo "check (vorlaken -check long30k):   $total in all; check_pass $(( ir / calls )) per pass ($ir / $calls)"

# 11 rescans and 1, as for the system calls
cg "$work/rescan1.out" "$work/rescan1.log" "$bench/bench_replay_browser" "$work" 1 > /dev/null
cg "$work/rescan.out" "$work/rescan.log" "$bench/bench_replay_browser" "$work" 11 > /dev/null
per_op rescan "$work/rescan.out" "$work/rescan1.out" 10 "update_file_list=$update_file_list"
echo "browser rescan (1023 by score):    $figure per rescan (11 rescans less 1: $parts / 10)"
hold rescan $(( ($(collected "$work/rescan.log") - $(collected "$work/rescan1.log")) / 10 )) 10

cg "$work/draw0.out" "$work/draw0.log" "$bench/bench_draw" "$build/run" "$replay" --no-draw > /dev/null
cg "$work/menu0.out" "$work/menu0.log" "$bench/bench_menu" "$build/run" 100 > /dev/null
wait "$draw_pid"
wait "$menu_pid"
frames=$(grep -o '[0-9]* frames' "$work/draw.cg.txt" | awk '{ print $1 }')
per_op "game frame" "$work/draw.out" "$work/draw0.out" "$frames" "draw_frame=$draw_frame"
echo "game frame (bench_draw long30k):   $figure per frame (drawn less not: $parts / $frames)"
hold "game frame" $(( ($(collected "$work/draw.log") - $(collected "$work/draw0.log")) / frames )) "$frames"
per_op "menu frame" "$work/menu.out" "$work/menu0.out" 2900 \
    "main_menu_callback=$main_menu_callback" "draw_menu=$draw_menu"
echo "menu frame (bench_menu 3000):      $figure per frame (3000 frames less 100: $parts / 2900)"
hold "menu frame" $(( ($(collected "$work/menu.log") - $(collected "$work/menu0.log")) / 2900 )) 2900

[ "$faults" = 0 ] || { echo "*** $faults figure fault(s): see above" >&2; exit 1; }
