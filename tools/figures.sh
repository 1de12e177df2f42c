#!/bin/sh
# SPDX-License-Identifier: MIT
# Measures the figures the documentation quotes and prints each as a
# "[ figure ]" line, after the machine they are taken on.  Usage:
#   sh tools/figures.sh [--bench] [--fuzz SECONDS] [BUILD_DIR]
# Without options: the size of KORVEN.COM and the memory it keeps while a
# demonstration program runs (one DOSBox run, a few seconds).  --bench adds
# the terminal figures (bench/bench.py, about two minutes); --fuzz adds the
# executions each fuzz target reaches in SECONDS (bench/fuzz.sh, the five
# targets one after the other).  BUILD_DIR is built first (default: build).
# Ends with status 1 when a figure cannot be taken.
set -eu
cd "$(dirname "$0")/.."
bench=0
fuzz_seconds=""
build=build
while [ $# -gt 0 ]; do
    case "$1" in
    --bench) bench=1 ;;
    --fuzz)
        [ $# -ge 2 ] || { echo "figures.sh: --fuzz needs a number of seconds" >&2; exit 2; }
        fuzz_seconds="$2"
        shift ;;
    -*) echo "usage: sh tools/figures.sh [--bench] [--fuzz SECONDS] [BUILD_DIR]" >&2; exit 2 ;;
    *) build="$1" ;;
    esac
    shift
done

cpu=$(sed -n 's/^model name[[:space:]]*: *//p' /proc/cpuinfo | head -n 1)
echo "[ figure ] machine: ${cpu:-unknown processor}, $(nproc) cores; $(uname -sr)"
echo "[ figure ] compiler: $(g++ --version | head -n 1)"
echo "[ figure ] dosbox: $(dpkg-query -W -f '${Version}' dosbox 2>/dev/null || echo 'not a Debian package')"

[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 >/dev/null

# The DOSBox scenario of the typical road prints both MS-DOS figures.
out=$("$build/korven_dosbox_tests" \
    --gtest_filter=DosBox.TypicalRoadWithoutArgumentEndsInPlaybackWithItsTail 2>&1) || {
    echo "$out" >&2
    echo "figures.sh: the DOSBox run failed" >&2
    exit 1
}
lines=$(echo "$out" | grep '^\[ figure \]' | sed 's/[[:space:]]*$//')
echo "$lines"
for figure in "KORVEN.COM: " "Memory kept"; do
    case "$lines" in
    *"$figure"*) ;;
    *) echo "figures.sh: the DOSBox run printed no line \"$figure...\"" >&2; exit 1 ;;
    esac
done

if [ "$bench" = 1 ]; then
    echo "[ figure ] terminal: python3 bench/bench.py $build"
    python3 bench/bench.py "$build"
fi
if [ -n "$fuzz_seconds" ]; then
    sh bench/fuzz.sh "$fuzz_seconds" | sed 's/^/[ figure ] fuzz /'
fi
