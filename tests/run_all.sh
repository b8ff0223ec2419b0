#!/usr/bin/env bash
# Builds the game plain and with AddressSanitizer + UndefinedBehaviorSanitizer,
# runs every test of both through CTest, then each fuzz target for a short time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}

run_config() {
    local dir=$1; shift
    cmake -S "$top" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

run_config "$top/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_config "$top/build-test-san" -DCMAKE_BUILD_TYPE=Debug -DVORLAKEN_SANITIZE=ON

if command -v clang++-14 >/dev/null && [ "$fuzz_seconds" != 0 ]; then
    fdir="$top/build-test-fuzz"
    CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$fdir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVORLAKEN_FUZZ=ON >/dev/null
    targets=$(cd "$top/tests/fuzz" 2>/dev/null && ls fuzz_*.cpp 2>/dev/null | sed 's/\.cpp$//' || true)
    for t in $targets; do
        cmake --build "$fdir" -j "$jobs" --target "$t"
        mkdir -p "$fdir/corpus/$t"
        echo "fuzzing $t for ${fuzz_seconds}s"
        (cd "$fdir" && ASAN_OPTIONS=detect_leaks=0 "./tests/$t" -max_total_time="$fuzz_seconds" \
            -print_final_stats=1 "corpus/$t" 2>&1 | tail -n 3)
    done
fi
echo "all tests passed"
