#!/bin/sh
# SPDX-License-Identifier: MIT
# The tree is REUSE-compliant: every file has its copyright and licence,
# in its own lines or in .reuse/dep5, each licence named has its text in
# LICENSES/, and reuse finds no licence line it cannot read.
# usage: reuse.sh SOURCE_DIR
set -eu
cd "$1"
if ! command -v reuse >/dev/null 2>&1; then
    echo "reuse is missing (Debian package reuse): the licences are not checked"
    exit 77
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: reuse cannot tell the tree's files from the build's; nothing checked"
    exit 77
fi
status=0
out=$(reuse lint 2>&1) || status=$?
# reuse reports a licence line it cannot read as an error, yet may still
# call the tree compliant.
if [ "$status" != 0 ] || printf '%s\n' "$out" | grep -q 'ERROR'; then
    printf '%s\n' "$out"
    exit 1
fi
