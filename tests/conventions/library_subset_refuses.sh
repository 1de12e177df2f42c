#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs the checker of the program's rules on the fixture that breaks each of
# them once, and passes only when the checker refuses it for every one:
#   library_subset_refuses.sh CHECKER ALLOWED FIXTURE_OBJECT
set -u
output=$(sh "$1" "$2" "$3")
status=$?
echo "$output"
[ "$status" -eq 1 ] || { echo "the checker accepted the fixture"; exit 1; }
for expected in "uses strcat" "uses _Znwm" "has a static constructor" "defines a virtual table"; do
    case "$output" in
    *"$expected"*) ;;
    *) echo "the checker missed: $expected"; exit 1 ;;
    esac
done
