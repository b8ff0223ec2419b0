#!/usr/bin/env bash
# Every unit test in one process, in a shuffled order (the seed is printed: rerun a failure
# with --gtest_random_seed=N), started in an empty folder that must stay empty.
#   run_whole.sh UNIT_TESTS_BINARY [gtest options...]
set -euo pipefail
bin=${1:?unit test binary}; shift
here=$(mktemp -d /tmp/vorlaken-whole-XXXXXX)
trap 'rm -rf "$here"' EXIT
(cd "$here" && env DISPLAY= "$bin" --gtest_shuffle "$@")
left=$(cd "$here" && ls -A)
[ -z "$left" ] || { echo "FAIL: the unit tests wrote into their starting folder: $left" >&2; exit 1; }
