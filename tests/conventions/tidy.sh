#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs clang-tidy (.clang-tidy at the top of the tree) over the program's and
# the hosts' sources, with the flags the build gave each (the build tree's
# compile_commands.json).  Prints every finding; exits 1 when there is one.
#   tidy.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir="$1"
build_dir="$2"
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
    echo "clang-tidy is missing: install the Debian package clang-tidy"
    exit 1
fi
if [ ! -f "$build_dir/compile_commands.json" ]; then
    echo "$build_dir/compile_commands.json is missing: configure with CMAKE_EXPORT_COMPILE_COMMANDS=ON"
    exit 1
fi
# Each source once, although some are compiled into several targets.
files=$(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build_dir/compile_commands.json" |
    grep -E "^$source_dir/(shell|console|interaction|config|platform|harness)/" | sort -u)
if [ -z "$files" ]; then
    echo "no source of the program in $build_dir/compile_commands.json"
    exit 1
fi
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
status=0
# One clang-tidy a source, as many at once as there are processors.
echo "$files" | xargs -P "$(nproc)" -n 1 "$tidy" -quiet -p "$build_dir" >"$out" 2>&1 || status=1
if grep -q -E '(warning|error):' "$out"; then
    status=1
fi
if [ "$status" != 0 ]; then
    grep -v -E '^[0-9]+ (warning|error)s? generated\.$' "$out"
    echo "clang-tidy found the above in $(echo "$files" | wc -l) sources"
fi
exit $status
