#!/bin/sh
# SPDX-License-Identifier: MIT
# Measures the figures the documentation quotes and prints each as a
# "[ figure ]" line, after the machine they are taken on.  Usage:
#   sh tools/figures.sh [--write] [--bench] [--fuzz SECONDS] [BUILD_DIR]
# Without options: the size of KORVEN.COM, the memory it keeps while a
# demonstration program runs (one DOSBox run, a few seconds) and where its
# bytes go, per object, from the link map (tools/dos/link_map.py).  --write
# also puts these MS-DOS figures into README.md and docs/figures.md.  --bench adds
# the terminal figures (bench/bench.py, about two minutes); --fuzz adds the
# executions each fuzz target reaches in SECONDS (bench/fuzz.sh, the five
# targets one after the other).  BUILD_DIR is built first (default: build).
# Ends with status 1 when a figure cannot be taken.
set -eu
cd "$(dirname "$0")/.."
bench=0
write=0
fuzz_seconds=""
build=build
while [ $# -gt 0 ]; do
    case "$1" in
    --bench) bench=1 ;;
    --write) write=1 ;;
    --fuzz)
        [ $# -ge 2 ] || { echo "figures.sh: --fuzz needs a number of seconds" >&2; exit 2; }
        fuzz_seconds="$2"
        shift ;;
    -*) echo "usage: sh tools/figures.sh [--write] [--bench] [--fuzz SECONDS] [BUILD_DIR]" >&2; exit 2 ;;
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

objects=$(python3 tools/dos/link_map.py --check "$build/dos/KORVEN.COM.map") || {
    echo "figures.sh: the link map does not account for KORVEN.COM's bytes" >&2
    exit 1
}
echo "[ figure ] where KORVEN.COM's bytes go:"
echo "$objects" | sed 's/^/[ figure ] /'

if [ "$write" = 1 ]; then
    # 18078 -> 18,078
    thousands() { echo "$1" | sed -e ':a' -e 's/\([0-9]\)\([0-9]\{3\}\)\($\|,\)/\1,\2\3/' -e 'ta'; }
    size=$(thousands "$(stat -c %s "$build/dos/KORVEN.COM")")
    memory=$(thousands "$(echo "$lines" | sed -n 's/.*Memory kept[^:]*: \([0-9]*\) bytes.*/\1/p')")
    sed -i -e "s/^\(\`KORVEN.COM\` is \)[0-9,]* bytes in size/\1$size bytes in size/" \
        -e "s/\(it keeps \)[0-9,]* bytes of memory/\1$memory bytes of memory/" README.md
    sed -i -e "s/^\(| size of \`KORVEN.COM\` | \)[0-9,]* bytes/\1$size bytes/" \
        -e "s/^\(| memory \`KORVEN.COM\` keeps [^|]*| \)[0-9,]* bytes/\1$memory bytes/" docs/figures.md
    # The table between its two marks, taken anew.
    echo "$objects" >"$build/korven_com_objects.md"
    awk -v table="$build/korven_com_objects.md" '
        /^<!-- KORVEN.COM by object: from here -->$/ { print; while ((getline row < table) > 0) print row; skip = 1; next }
        /^<!-- KORVEN.COM by object: to here -->$/ { skip = 0 }
        !skip { print }' docs/figures.md >"$build/figures.md.new"
    mv "$build/figures.md.new" docs/figures.md
    for file in README.md docs/figures.md; do
        grep -q "$size bytes" "$file" || {
            echo "figures.sh: $file has no place for the size of KORVEN.COM" >&2
            exit 1
        }
    done
    echo "[ figure ] written: README.md, docs/figures.md"
fi

if [ "$bench" = 1 ]; then
    echo "[ figure ] terminal: python3 bench/bench.py $build"
    python3 bench/bench.py "$build"
fi
if [ -n "$fuzz_seconds" ]; then
    sh bench/fuzz.sh "$fuzz_seconds" | sed 's/^/[ figure ] fuzz /'
fi
