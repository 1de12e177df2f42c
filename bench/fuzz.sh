#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every fuzz target for a longer time (SECONDS each, 300 by default)
# from its seed corpus, and prints the executions each reached.  Usage:
#   sh bench/fuzz.sh [seconds] [build directory]
# Findings are left in <build>/fuzz/long-<target>/ and make the script fail.
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-300}"
build="${2:-build-fuzz}"
if [ "$build" = build-fuzz ]; then
    cmake --preset fuzz >/dev/null
else
    cmake -S . -B "$build" >/dev/null
fi
cmake --build "$build" --target fuzz_config fuzz_viewer fuzz_decoder fuzz_runtime fuzz_disk >/dev/null
status=0
for target in config viewer decoder runtime disk; do
    case "$target" in
    viewer) max_len=16384 ;;
    runtime) max_len=2048 ;;
    disk) max_len=8192 ;;
    *) max_len=4096 ;;
    esac
    work="$build/fuzz/long-$target"
    rm -rf "$work"
    mkdir -p "$work/corpus"
    cp tests/fuzz/corpus/"$target"/* "$work/corpus/"
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" \
        >"$work/log" 2>&1; then
        result="no finding"
    else
        result="FINDING (see $work)"
        status=1
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    echo "$target: $runs executions in $seconds s, $result"
done
exit $status
