#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks that korven imports only functions of POSIX.1-2008 and of the
# terminfo library, and of the calls only Linux has just the named ones,
# each made in one file (platform/posix/linux_calls.cpp):
#
#   korven_imports.sh PROGRAM POSIX_LIST TERMINFO_LIBRARY "LINUX CALLS" \
#       LINUX_CALLS_SOURCE OBJECT...
#
# POSIX_LIST is a file of names (words; '#' starts a comment); TERMINFO_
# LIBRARY the shared library korven links for terminal descriptions;
# LINUX_CALLS_SOURCE the file name of the one source that may make the
# Linux calls; the OBJECTs are korven's (an argument may be a ';'-separated
# list, as CMake gives them).  The C library's
# own names for the start-up and the hardening are left out, and a
# fortified call counts as the plain one (__snprintf_chk for snprintf).
# Prints every offending name; exits 1 if there are any.
set -eu
program=$1 posix_list=$2 terminfo=$3 linux_calls=$4 calls_source=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed 's/#.*//' "$posix_list" | tr -s ' \t' '\n\n' | grep -v '^$' | sort -u >"$work/posix"
if ! nm -D --defined-only "$terminfo" >"$work/terminfo.nm" 2>/dev/null; then
    echo "$terminfo: not a shared library nm can read"
    exit 1
fi
awk '{ sub(/@.*/, "", $3); print $3 }' "$work/terminfo.nm" | sort -u >"$work/terminfo"
status=0
for name in $(nm -D --undefined-only "$program" | awk '{ sub(/@.*/, "", $2); print $2 }'); do
    case "$name" in
    __libc_start_main | __cxa_finalize | __cxa_atexit | __gmon_start__ | __stack_chk_fail | \
        _ITM_*)
        continue ;;
    __errno_location) name=errno ;;
    __isoc99_* | __isoc23_*) name=${name#__isoc??_} ;;
    __*_chk) name=$(echo "$name" | sed 's/^__\(.*\)_chk$/\1/') ;;
    esac
    [ "$name" = errno ] && continue
    grep -qx -- "$name" "$work/posix" && continue
    grep -qx -- "$name" "$work/terminfo" && continue
    case " $linux_calls " in
    *" $name "*) continue ;;
    esac
    echo "$program imports $name, which is neither POSIX.1-2008's nor the terminfo library's"
    status=1
done
# The calls only Linux has are made in one file.
for object in $(printf '%s\n' "$@" | tr ';' '\n'); do
    case "$(basename "$object")" in
    "$calls_source".*) continue ;;
    esac
    for name in $linux_calls; do
        if nm -u "$object" | awk '{ print $2 }' | grep -qx -- "$name"; then
            echo "$object calls $name, which only $calls_source may call"
            status=1
        fi
    done
done
exit $status
