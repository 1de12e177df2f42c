#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every fuzz target for a longer time (SECONDS each, 300 by default)
# from its seed corpus, and prints the executions each reached.  Usage:
#   sh bench/fuzz.sh [seconds] [build directory]
# The targets, their seed corpora and their options are the ones the tests
# register (tests/fuzz/fuzz.cmake), so a new target is run here too.  Each
# target's run is in <build>/fuzz/long-<target>/ (its log, its corpus).  A
# finding (an input that crashed, leaked, hung or ran out of memory) is left
# there and makes the script fail; so does a target that did not run (no
# execution, or an end without an input to show), reported as such.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-300}"
build="${2:-build-fuzz}"
case "$seconds" in
'' | *[!0-9]*) echo "usage: sh bench/fuzz.sh [seconds] [build directory]" >&2; exit 2 ;;
esac
if [ "$build" = build-fuzz ]; then
    cmake --preset fuzz >/dev/null
else
    cmake -S . -B "$build" >/dev/null
fi
# Every path handed to a target is absolute: a target may change its
# directory before it reads its corpus (the disk target does).
build="$(cd "$build" && pwd)"
list="$build/fuzz/long-targets.txt"
mkdir -p "$build/fuzz"
ctest --test-dir "$build" --show-only=json-v1 -R '^fuzz\.' | python3 -c '
import json
import sys

for test in json.load(sys.stdin)["tests"]:
    name = test["name"][len("fuzz."):]
    given = {}
    for argument in test["command"]:
        if argument.startswith("-D") and "=" in argument:
            key, value = argument[2:].split("=", 1)
            given[key] = value
    print("\t".join([name, given.get("BINARY", "-"), given.get("SEEDS", "-"),
                     given.get("OPTIONS", "")]))
' >"$list"
if [ ! -s "$list" ]; then
    echo "fuzz.sh: $build registers no fuzz target" >&2
    exit 1
fi
status=0
while IFS='	' read -r target binary seeds options; do
    if [ "$binary" = - ]; then
        echo "$target: cannot be built here (clang++, Debian package clang, is missing)"
        status=1
        continue
    fi
    if ! cmake --build "$build" --target "fuzz_$target" >/dev/null; then
        echo "$target: its build failed"
        status=1
        continue
    fi
    work="$build/fuzz/long-$target"
    rm -rf "$work"
    mkdir -p "$work/corpus"
    cp "$seeds"/* "$work/corpus/"
    exit_status=0
    # shellcheck disable=SC2086 # the options are words
    "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 $options \
        -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" \
        >"$work/log" 2>&1 </dev/null || exit_status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
    finding=$(find "$work" -maxdepth 1 -type f \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | head -n 1)
    if [ -n "$finding" ]; then
        result="FINDING: $finding (see $work/log)"
        status=1
    elif [ "${runs:-0}" = 0 ]; then
        result="did not run (see $work/log)"
        status=1
    elif [ "$exit_status" != 0 ]; then
        result="ended with status $exit_status and no input to show (see $work/log)"
        status=1
    else
        result="no finding"
    fi
    echo "$target: ${runs:-0} executions in $seconds s, $result"
done <"$list"
exit $status
