#!/bin/sh
# Checks that every C++ source of the tree is laid out as .clang-format says,
# so the house style holds without anyone having to watch it.  Prints the
# files that differ and what clang-format would change; exits 1 if any do.
#   format.sh SOURCE_DIR
set -eu
cd "$1"
format=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$format" ]; then
    echo "clang-format is missing: install the Debian package clang-format"
    exit 1
fi
status=0
for file in $(find shell console interaction config platform harness tools tests \
                   -name '*.cpp' -o -name '*.h' | grep -v '/corpus/' | sort); do
    if ! "$format" --dry-run -Werror "$file" 2>/dev/null; then
        echo "$file is not in the house layout; clang-format -i $file gives:"
        "$format" "$file" | diff "$file" - | head -20 || true
        status=1
    fi
done
exit $status
