#!/usr/bin/env bash
# Builds the game plain and with AddressSanitizer + UndefinedBehaviorSanitizer, runs
# the tests through CTest, then each fuzz target for a short time.
#   plain build:     draws and packs the data files; unit (layering_links among them),
#                    e2e and golden tests
#   sanitizer build: reuses the plain build's data files (the asset tools never run
#                    under the sanitizers); unit, e2e and golden tests, then the window
#                    tests, many side by side (they mostly sleep, each on its own Xvfb)
#   thread-sanitizer build: the game, the unit tests and the one helper it needs, on the
#                    plain build's data files; the tests where threads share state (the ad
#                    cache and its thread, the HTTP client, the log, the session copy and
#                    a save waiting for a game end) and the session-end
#                    window tests, whose saves run on the library's X thread
# The fuzz targets halt on undefined behaviour too. FUZZ_SECONDS (default 10, 0 skips)
# is each fuzz target's run time; WINDOW_JOBS (default 3) how many window tests run at once.
# LAYER_CHECK (default ON) is VORLAKEN_LAYER_CHECK: OFF prints the calls up a layer that
# layering_links finds and lets the run go on (the test counts as skipped).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-10}
window_jobs=${WINDOW_JOBS:-3}
layer_check=${LAYER_CHECK:-ON}

# elapsed time of each step, for the CI log
phase() { echo "=== [$(date -u +%T), ${SECONDS}s] $*"; }

build() {
    local dir=$1; shift
    cmake -S "$top" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}
run_tests() {
    local dir=$1; shift
    (cd "$dir" && ctest --output-on-failure "$@")
}

plain="$top/build-test"
phase "plain build"
build "$plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAKEN_LAYER_CHECK="$layer_check"
phase "plain build: tests but the window tests"
run_tests "$plain" -j "$jobs" -LE window -E '^layering_links$'
# on its own and verbose: the calls up a layer show even when the test only reports them
phase "plain build: layering_links"
run_tests "$plain" -V -R '^layering_links$'

san="$top/build-test-san"
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase "sanitizer build"
build "$san" -DCMAKE_BUILD_TYPE=Debug -DVORLAKEN_SANITIZE=ON -DVORLAKEN_PREBUILT_RUN_DIR="$plain/run" \
    -DVORLAKEN_LAYER_CHECK="$layer_check"
phase "sanitizer build: tests but the window tests"
run_tests "$san" -j "$jobs" -LE window
phase "sanitizer build: window tests"
# A window test waits on what the game logs or shows before each press: one that fails once
# is a fault to find, never run again.
run_tests "$san" -j "$window_jobs" -L window

tsan="$top/build-test-tsan"
tsan_logs="$tsan/tsan-logs"
rm -rf "$tsan_logs"
mkdir -p "$tsan_logs"
# Every process writes its report into a file of its own: a report fails the stage even
# when the test never looked at that process's exit status, or expected the one it had.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 log_path=$tsan_logs/tsan"
tsan_failed() {
    local f
    for f in "$tsan_logs"/tsan.*; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
    echo "thread-sanitizer build: $*"
    exit 1
}
# GCC 12's TSan cannot place its shadow memory when the kernel randomises mappings over
# more than 28 bits: the tests run with the randomisation off where the system allows it.
norand=()
setarch "$(uname -m)" -R true 2>/dev/null && norand=(setarch "$(uname -m)" -R)
phase "thread-sanitizer build"
cmake -S "$top" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORLAKEN_TSAN=ON \
    -DVORLAKEN_PREBUILT_RUN_DIR="$plain/run" >/dev/null
# only what the tests below run, to keep the stage short
cmake --build "$tsan" -j "$jobs" --target vorlaken unit_tests settings_dump
# without the sanitizer every test below would pass and check nothing
case $(ldd "$tsan/run/vorlaken") in *libtsan*) ;; *) tsan_failed "the game was built without ThreadSanitizer" ;; esac
phase "thread-sanitizer build: ad cache, HTTP, log and session-save unit tests"
(cd "$tsan" && "${norand[@]}" ctest --output-on-failure -j "$jobs" \
    -R '^(AdCache|AdOffline|AdPick|Http|HttpSplit|SessionCopy)\.|^LogDir\.TwoThreadsLog|^GameEndTest\.AnotherThreads') ||
    tsan_failed "unit tests failed"
phase "thread-sanitizer build: session-end window tests"
(cd "$tsan" && "${norand[@]}" ctest --output-on-failure -j 2 -R '^e2e_test_(session_end|display_lost_screens)$') ||
    tsan_failed "a session-end test failed"
if grep -qs "WARNING: ThreadSanitizer" "$tsan_logs"/tsan.*; then tsan_failed "a report, though every test passed"; fi
unset TSAN_OPTIONS

if command -v clang++-14 >/dev/null && [ "$fuzz_seconds" != 0 ]; then
    fdir="$top/build-test-fuzz"
    targets=$(cd "$top/tests/fuzz" 2>/dev/null && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//' || true)
    if [ -n "$targets" ]; then
        phase "fuzz build"
        # the fuzz targets only: no data files, no game, no other tests
        CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$fdir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DVORLAKEN_FUZZ=ON -DVORLAKEN_PREBUILT_RUN_DIR="$plain/run" >/dev/null
        # shellcheck disable=SC2086
        cmake --build "$fdir" -j "$jobs" --target $targets
        phase "fuzzing"
        for t in $targets; do
            mkdir -p "$fdir/corpus/$t"
            echo "fuzzing $t for ${fuzz_seconds}s"
            # a target's own dictionary and seeds, when it has them: new inputs go to the
            # first folder, the corpus, never among the seeds
            dict=() seeds=()
            [ -f "$top/tests/fuzz/$t.dict" ] && dict=("-dict=$top/tests/fuzz/$t.dict")
            [ -d "$top/tests/fuzz/seeds/$t" ] && seeds=("$top/tests/fuzz/seeds/$t")
            # the stats when it ends well; the finding and its input when it does not
            if ! (cd "$fdir" && "./tests/$t" -max_total_time="$fuzz_seconds" \
                -print_final_stats=1 "${dict[@]}" "corpus/$t" "${seeds[@]}" >"$fdir/$t.log" 2>&1); then
                tail -n 60 "$fdir/$t.log"
                echo "fuzzing $t found a fault"
                exit 1
            fi
            tail -n 3 "$fdir/$t.log"
        done
    fi
fi
phase "done"
echo "all tests passed"
