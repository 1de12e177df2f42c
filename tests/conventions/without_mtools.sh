#!/bin/sh
# SPDX-License-Identifier: MIT
# On a machine without mtools the tree configures and its default build
# (the programs, the MS-DOS program and every test program) needs nothing of
# them: the diskette image and its test are left out,
# said in one plain line naming the Debian package, and building the image
# alone fails with that line.  mformat and mcopy are named where there are
# none, as on such a machine.
#
#   without_mtools.sh CMAKE SOURCE_DIR WORK_DIR
set -eu
cmake="$1"
source="$2"
work="$3"
rm -rf "$work"
trap 'rm -rf "$work" "$work.log"' EXIT
message="KORVEN.IMG is not made: mformat and mcopy are missing (Debian package mtools)"
if ! "$cmake" -S "$source" -B "$work" -G "Unix Makefiles" -DDOS_MFORMAT=/nonexistent/mformat \
    -DDOS_MCOPY=/nonexistent/mcopy >"$work.log" 2>&1; then
    cat "$work.log"
    echo "the tree does not configure without mtools"
    exit 1
fi
status=0
said=$(grep -c -F -- "$message" "$work.log" || true)
if [ "$said" != 1 ]; then
    cat "$work.log"
    echo "configuring said '$message' $said times, not once"
    status=1
fi
# The default build: neither it nor any target of it waits for the image
# (make's rules that CMake wrote: "TARGET.dir/all: PREREQUISITE.dir/all").
if grep -n '^[^.#][^:]*: CMakeFiles/korven_diskette\.dir/all$' "$work/CMakeFiles/Makefile2"; then
    echo "the default build still makes the diskette image (above)"
    status=1
fi
# The image alone: one line, the reason, and a failure.
if "$cmake" --build "$work" --target korven_diskette >"$work.log" 2>&1; then
    cat "$work.log"
    echo "building KORVEN.IMG without mtools succeeded"
    status=1
elif ! grep -q -x -F -- "$message" "$work.log"; then
    cat "$work.log"
    echo "building KORVEN.IMG without mtools did not say '$message' on a line of its own"
    status=1
fi
exit "$status"
