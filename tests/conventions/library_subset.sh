#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the program's own objects against the rules that keep its code
# portable to the MS-DOS build: from the C and C++ run-time libraries only
# the names listed in ALLOWED, no static constructors and no virtual tables.
#
#   library_subset.sh "strlen memcpy ..." OBJECT...
#
# (an OBJECT argument may also be a ';'-separated list of objects).
# A name counts as the run-time library's when the host's libc, libm or
# libstdc++ defines it, so operator new, malloc, strcat, the exception and
# virtual-call helpers and the guards of function-local statics are all
# caught.  Prints every offending object and name; exits 1 if there are any.
set -eu
allowed="$1"
shift
runtime_names=$(mktemp)
trap 'rm -f "$runtime_names"' EXIT
for library in libc.so.6 libm.so.6 libstdc++.so.6 libgcc_s.so.1; do
    path=$(g++ -print-file-name="$library")
    [ -e "$path" ] || continue
    nm -D --defined-only "$path" | awk '{ sub(/@.*/, "", $3); print $3 }'
done | sort -u >"$runtime_names"

# CMake hands a list of objects over as one argument joined by ';'.
objects=$(printf '%s\n' "$@" | tr ';' '\n')
status=0
for object in $objects; do
    if ! nm "$object" >/dev/null 2>&1; then
        echo "$object: not an object file nm can read"
        status=1
        continue
    fi
    for name in $(nm -u "$object" | awk '{ print $2 }' | sort -u); do
        grep -qx -- "$name" "$runtime_names" || continue
        # The host build's hardening: the stack protector's own call is not
        # the program's, and a fortified call stands for the plain one
        # (__snprintf_chk for snprintf).
        [ "$name" = __stack_chk_fail ] && continue
        plain=$(echo "$name" | sed -n 's/^__\(.*\)_chk$/\1/p')
        [ -n "$plain" ] && name=$plain
        case " $allowed " in
        *" $name "*) ;;
        *)
            echo "$object: uses $name ($(echo "$name" | c++filt)), which is outside the C library subset"
            status=1
            ;;
        esac
    done
    # The compiler names a file's static initialisation _GLOBAL__sub_I_...;
    # a sanitizer's own start-up (_sub_I_00099_...) is not the program's.
    if nm "$object" | grep -q ' _GLOBAL__sub_I_'; then
        echo "$object: has a static constructor"
        status=1
    fi
    if nm "$object" | grep -q ' _ZTV'; then
        echo "$object: defines a virtual table (a class with virtual operations)"
        status=1
    fi
done
exit $status
