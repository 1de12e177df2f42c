#!/bin/sh
# SPDX-License-Identifier: MIT
# Measures which lines and branches of the program and of its hosts the
# tests run: builds the coverage tree (the preset coverage, build-coverage/,
# gcov's counters in every host target), runs every test there but the fuzz
# targets, and prints a table of line and branch coverage per file (gcovr),
# with the program's own code and all files totalled, then the sources no
# host test can count: the MS-DOS build's own and the page's.  Usage:
#   sh tools/coverage.sh [--html DIR] [-j JOBS]
# With --html, gcovr's pages of every file, line by line, go to DIR as well;
# -j sets the build's and the tests' jobs (as many as processors by default).
# The tests that hold only for the build as released (the Debian packages'
# libraries and lintian's hardening tags) skip themselves in this tree and
# are named.  Ends with status 1 when the build or a test fails.
set -eu
cd "$(dirname "$0")/.."
html=""
jobs="$(nproc)"
while [ $# -gt 0 ]; do
    case "$1" in
    --html)
        [ $# -ge 2 ] || { echo "coverage.sh: --html needs a directory" >&2; exit 2; }
        html="$2"
        shift ;;
    -j)
        [ $# -ge 2 ] || { echo "coverage.sh: -j needs a number" >&2; exit 2; }
        jobs="$2"
        shift ;;
    *) echo "usage: sh tools/coverage.sh [--html DIR] [-j JOBS]" >&2; exit 2 ;;
    esac
    shift
done
sh .ci/install-packages
cmake --preset coverage >/dev/null
# The counts of an earlier run would add to this one's (the build itself
# runs the test programs once, to list their tests).
[ -d build-coverage ] && find build-coverage -name '*.gcda' -delete
cmake --build --preset coverage -j"$jobs" >build-coverage/coverage-build.log 2>&1 || {
    tail -n 30 build-coverage/coverage-build.log >&2
    echo "coverage.sh: the build failed; its output is in build-coverage/coverage-build.log" >&2
    exit 1
}
find build-coverage -name '*.gcda' -delete
log=build-coverage/coverage-tests.log
ctest --preset coverage -j"$jobs" >"$log" 2>&1 || {
    grep -E 'tests passed|\(Failed\)|\(Timeout\)|Not Run' "$log" >&2
    echo "coverage.sh: a test failed; its output is in $log" >&2
    exit 1
}
grep -E 'tests passed' "$log"
sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/skipped in this tree: \1/p' "$log"
summary=build-coverage/coverage.json
set -- -r . build-coverage --filter '(shell|console|interaction|config|textstream|platform|harness)/' \
    --exclude-unreachable-branches --exclude-throw-branches -j "$jobs" --json-summary "$summary"
if [ -n "$html" ]; then
    mkdir -p "$html"
    set -- "$@" --html-details "$html/index.html"
fi
gcovr "$@" >/dev/null
python3 - "$summary" <<'PYTHON'
import json
import os
import sys

summary = json.load(open(sys.argv[1]))
PROGRAM = ("shell/", "console/", "interaction/", "config/", "textstream/")
MEASURED = PROGRAM + ("platform/", "harness/")
SOURCES = (".cpp", ".S", ".js")
# What no host test can count, and what tests it instead.
NOT_COUNTED = (
    ("platform/dos/", "MS-DOS only: KORVEN.COM, its outcomes tested in DOSBox"),
    ("platform/web/", "the page only: WebAssembly and JavaScript, tested in Chromium"),
)


def cell(covered, total):
    if total == 0:
        return "-"
    return "%5.1f %% (%d/%d)" % (100.0 * covered / total, covered, total)


def row(name, lines, line_total, branches, branch_total):
    print("%-36s %20s %20s" % (name, cell(lines, line_total), cell(branches, branch_total)))


print("%-36s %20s %20s" % ("File", "Lines", "Branches"))
files = sorted(summary["files"], key=lambda f: f["filename"])
own = [0, 0, 0, 0]
for f in files:
    row(f["filename"], f["line_covered"], f["line_total"], f["branch_covered"], f["branch_total"])
    if f["filename"].startswith(PROGRAM):
        for i, key in enumerate(("line_covered", "line_total", "branch_covered", "branch_total")):
            own[i] += f[key]
row("the program's own code", *own)
row("all files", summary["line_covered"], summary["line_total"],
    summary["branch_covered"], summary["branch_total"])

# Every source of the measured folders that has no counts at all.
counted = {f["filename"] for f in files}
missing = []
for folder in sorted({m.split("/")[0] for m in MEASURED}):
    for directory, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(directory, name)
            if path.endswith(SOURCES) and path not in counted:
                missing.append(path)
if missing:
    print("\nNot measured:")
    for path in sorted(missing):
        why = next((w for p, w in NOT_COUNTED if path.startswith(p)), "no test runs it")
        print("%-36s %s" % (path, why))
PYTHON
