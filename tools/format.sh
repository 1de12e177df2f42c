#!/bin/sh
# SPDX-License-Identifier: MIT
# Lays out every C++ source of the tree as .clang-format says:
#
#     tools/format.sh            formats the files in place
#     tools/format.sh --check    changes nothing; prints each file that is
#                                not in the house layout with what would
#                                change, and exits 1 if any is not
#
# The folders are the program's, the hosts', the harness's, the tools' and
# the tests' (the fuzz corpora left out).  `cmake --build build --target
# format` runs the first form; the ctest conventions.format the second.
set -eu
check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
cd "${1:-$(dirname "$0")/..}"
format=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$format" ]; then
    echo "clang-format is missing: install the Debian package clang-format"
    exit 1
fi
status=0
for file in $(find shell console interaction config textstream platform harness tools tests \
                   -name '*.cpp' -o -name '*.h' | grep -v '/corpus/' | sort); do
    if [ "$check" = 0 ]; then
        "$format" -i "$file"
    elif ! "$format" --dry-run -Werror "$file" 2>/dev/null; then
        echo "$file is not in the house layout; clang-format -i $file gives:"
        "$format" "$file" | diff "$file" - | head -20 || true
        status=1
    fi
done
exit $status
