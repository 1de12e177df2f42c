#!/bin/sh
# SPDX-License-Identifier: MIT
# A test program run with a gtest filter that selects none of its tests
# (one aimed at another program) fails with status 1 and says why.
#
#     filter_selects_nothing.sh PROGRAM FILTER
set -u
if [ $# -ne 2 ]; then
    echo "usage: filter_selects_nothing.sh PROGRAM FILTER" >&2
    exit 2
fi
program="$1"
filter="$2"
output="$("$program" --gtest_filter="$filter" 2>&1)"
status=$?
if [ "$status" -ne 1 ]; then
    echo "$program --gtest_filter=$filter: exit status $status, not 1"
    exit 1
fi
case "$output" in
    *"no test matches the filter"*) ;;
    *)
        echo "$program --gtest_filter=$filter failed without saying that no test matches:"
        echo "$output"
        exit 1
        ;;
esac
echo "$program --gtest_filter=$filter: status 1, no test matches the filter"
