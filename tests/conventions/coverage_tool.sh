#!/bin/sh
# SPDX-License-Identifier: MIT
# tools/coverage.sh, run on a small tree laid out as the project's
# (coverage_fixture/): it prints each counted file and totals the program's
# own code, textstream/ included; it names the test that skipped itself and
# the sources only MS-DOS or the page runs; a failing test makes it fail.
# usage: coverage_tool.sh SOURCE_DIR WORK_DIR
set -eu
source_dir="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/tools"
cp -R "$source_dir/tests/conventions/coverage_fixture/." "$work/"
cp "$source_dir/tools/coverage.sh" "$work/tools/"
status=0
out=$(sh "$work/tools/coverage.sh" -j 2 2>&1) || status=$?
failed=0
expect() {
    if ! printf '%s\n' "$out" | grep -qE "$1"; then
        echo "coverage.sh printed no line matching: $1"
        failed=1
    fi
}
[ "$status" = 0 ] || { echo "coverage.sh ended with status $status"; failed=1; }
expect '^shell/counted\.cpp +75\.0 % \(3/4\) +50\.0 % \(1/2\)$'
expect '^textstream/stream\.cpp +83\.3 % \(5/6\) +50\.0 % \(1/2\)$'
expect '^platform/pc/host\.cpp +100\.0 % \(2/2\) +-$'
expect "^the program's own code +80\.0 % \(8/10\) +50\.0 % \(2/4\)$"
expect '^all files +83\.3 % \(10/12\) +50\.0 % \(2/4\)$'
expect '^skipped in this tree: Package\.OnlyAsReleased$'
expect '^platform/dos/dos_only\.cpp +MS-DOS only'
expect '^platform/web/page_only\.js +the page only'
if [ "$failed" = 0 ]; then
    # A failing test fails the measurement and is named.
    status=0
    out=$(COVERAGE_FIXTURE_FAIL=1 sh "$work/tools/coverage.sh" -j 2 2>&1) || status=$?
    [ "$status" = 1 ] || { echo "with a failing test, coverage.sh ended with $status"; failed=1; }
    expect 'Counted\.FailsWhenAsked \(Failed\)'
    expect 'coverage\.sh: a test failed'
fi
if [ "$failed" != 0 ]; then
    echo "--- what coverage.sh printed:"
    printf '%s\n' "$out"
    exit 1
fi
rm -rf "$work"
