#!/bin/sh
# SPDX-License-Identifier: MIT
# Every mutant of tools/mutants.txt still finds its pattern, once, in its
# file, and names its tests; and the check refuses a list that has fallen
# behind the code, naming each fault.
# usage: mutants_list.sh SOURCE_DIR
set -eu
tool="$1/tools/mutants.py"
python3 "$tool" --check
status=0
out=$(python3 "$tool" --check --list "$1/tests/conventions/mutants_stale.txt" 2>&1) || status=$?
failed=0
[ "$status" = 2 ] || { echo "the stale list was not refused (status $status)"; failed=1; }
for expected in '\[stale.gone\]: the pattern no longer matches in shell/shell.cpp' \
    '\[stale.twice\]: the pattern matches [0-9]+ times in shell/shell.cpp' \
    '\[stale.no-file\]: no file shell/gone.cpp' \
    '\[stale.no-tests\]: no tests for config/config.cpp'; do
    printf '%s\n' "$out" | grep -qE "$expected" || { echo "not said: $expected"; failed=1; }
done
if [ "$failed" != 0 ]; then
    printf '%s\n' "--- what the check printed:" "$out"
    exit 1
fi
