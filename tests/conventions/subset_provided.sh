#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that the MS-DOS runtime defines every name of the C library subset
# the program may call, so that the list and the runtime never part.
#
#   subset_provided.sh "strlen memcpy ..." OBJECT...
set -eu
allowed="$1"
shift
defined=$(nm --defined-only "$@" | awk 'NF == 3 && $2 ~ /^[TW]$/ { print $3 }' | sort -u)
status=0
for name in $allowed; do
    if ! printf '%s\n' "$defined" | grep -qx -- "$name"; then
        echo "the MS-DOS runtime does not define $name, which the subset lists"
        status=1
    fi
done
[ "$status" = 0 ] && echo "the MS-DOS runtime defines all of: $allowed"
exit $status
