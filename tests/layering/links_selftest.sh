#!/bin/bash
# check_links.py on two tiny layers, "low" and "high" (high may call low): a clean pair
# passes, and every kind of call or include out of a layer is named with its files.
# Usage: links_selftest.sh COMPILER CHECK_LINKS_PY [PYTHON]
cxx=${1:?compiler}
check=${2:?check_links.py}
python=${3:-python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/low" "$work/high"

cat >"$work/low/base.cpp" <<'EOF'
#include <cmath>
#include <string>
#include <thread>
int low_value() { return 1; }
// the system libraries are there for every layer
double low_root(double x) { std::thread t([] {}); t.join(); return std::sqrt(x) + std::string("ab").size(); }
EOF
cat >"$work/low/up.cpp" <<'EOF'
namespace vk { int top(int); }
int low_calls_up() { return vk::top(3); }
EOF
cat >"$work/low/lost.cpp" <<'EOF'
extern int nowhere_defined;
int low_lost() { return nowhere_defined; }
EOF
cat >"$work/low/peek.cpp" <<'EOF'
#include "high/top.h"
int low_peek() { return 2; }
EOF
cat >"$work/high/top.h" <<'EOF'
#pragma once
#include "low/base.h"
EOF
cat >"$work/low/base.h" <<'EOF'
#pragma once
int low_value();
EOF
cat >"$work/high/top.cpp" <<'EOF'
#include "high/top.h"
int low_value();
namespace vk { int top(int n) { return low_value() + n; } }
EOF
for f in low/base low/up low/lost low/peek high/top; do
    "$cxx" -std=c++17 -fPIC -I"$work" -c "$work/$f.cpp" -o "$work/$f.cpp.o" || exit 1
done

# config LOW_OBJECTS HIGH_MAY_CALL HIGH_OBJECTS
config() {
    local low="" high="" f
    for f in $1; do low+="$work/low/$f.cpp.o;"; done
    for f in $3; do high+="$work/high/$f.cpp.o;"; done
    printf 'cxx\t%s\nflags\t\nlibs\t-pthread;-lm\nsrcdir\t%s\nlayer\tlow\t\t%s\nlayer\thigh\t%s\t%s\n' \
        "$cxx" "$work" "$low" "$2" "$high" >"$work/config.txt"
}

status=0
# name | low's objects | high may call | high's objects | option | exit status | line expected | line not expected
while IFS='|' read -r name low calls high option want expect refuse; do
    config "$low" "$calls" "$high"
    # shellcheck disable=SC2086
    out=$("$python" "$check" "$work/config.txt" "$work/links" $option 2>&1)
    got=$?
    fail=""
    [ "$got" = "$want" ] || fail="exit status $got, expected $want"
    [ -z "$expect" ] || grep -qxF -- "$expect" <<<"$out" || fail+=" no line '$expect'"
    [ -z "$refuse" ] || ! grep -qF -- "$refuse" <<<"$out" || fail+=" a line with '$refuse'"
    if [ -n "$fail" ]; then
        echo "FAIL $name:$fail"
        echo "$out" | sed 's/^/    /'
        status=1
    else
        echo "ok   $name"
    fi
done <<'EOF'
clean pair|base|low|top||0|2 layers link against and include only the layers they may call|calls outside
call up a layer|base up|low|top||1|  low/up.cpp -> high/top.cpp : vk::top(int)|layer high
only that layer named|base up|low|top||1|layer low calls outside what it may call (nothing):|layer high
reported only|base up|low|top|--report-only|77|  low/up.cpp -> high/top.cpp : vk::top(int)|
symbol no layer defines|base lost|low|top||1|  low/lost.cpp -> (no layer) : nowhere_defined|
call beside the table|base||top||1|  high/top.cpp -> low/base.cpp : low_value()|layer low
object file missing|base nothing|low|top||2|object files missing (build the tree first):|
include up a layer, unused|base peek|low|top||1|  low/peek.cpp -> high/top.h : #include|layer high
include beside the table|base||top||1|  high/top.h -> low/base.h : #include|layer low
EOF
exit "$status"
