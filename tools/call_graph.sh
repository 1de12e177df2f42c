#!/bin/sh
# SPDX-License-Identifier: MIT
# Checks the calls between the program's files from the built objects:
# every undefined symbol of an object is matched with the object that
# defines it.  Fails when the program's files (shell/, console/,
# interaction/, config/, textstream/) call one another in a circle,
# or when a file of the platform names anything of the program other than
# its entry point korven_main.
#
#     tools/call_graph.sh [-v] [-s SOURCE_DIR] LIST...
#
# Each LIST is a file that names the objects of one build, one a line (the
# build writes build/call_graph/host.txt and MS-DOS.txt); each build is
# checked on its own.  With -v it also prints the calls between files.
# With -s it also reads the includes of the sources: a folder of the program
# includes only its own headers and those of the folders below it (shell,
# interaction, console, config, textstream, platform, from the top down),
# and platform/ includes nothing of the program.
set -eu

verbose=0
sources=
while [ $# -gt 0 ]; do
    case "$1" in
        -v) verbose=1; shift ;;
        -s) sources="$2"; shift 2 ;;
        *) break ;;
    esac
done
if [ $# -eq 0 ]; then
    echo "usage: call_graph.sh [-v] [-s SOURCE_DIR] LIST..." >&2
    exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0

# The file an object was compiled from, as "folder/name.cpp", and whether it
# is the program's or the platform's; other objects (tests, tools) are left
# out.
classify() {
    name="$1"
    case "$name" in
        */CMakeFiles/*.dir/*) unit="${name#*.dir/}" ;;
        */dos/obj/*) unit="$(basename "$name" | sed 's/_/\//g')" ;;
        *) return 1 ;;
    esac
    unit="${unit%.o}"
    case "$unit" in
        shell/*|console/*|interaction/*|config/*|textstream/*) kind=program ;;
        platform/*) kind=platform ;;
        *) return 1 ;;
    esac
    echo "$kind $unit"
}

# check NAME OBJECT...: one build.
check() {
    label="$1"
    shift
    : >"$work/defined"
    : >"$work/used"
    for object in "$@"; do
        what="$(classify "$object")" || continue
        # Defined and undefined global symbols, tagged with the file.
        nm "$object" | awk -v what="$what" '
            $1 == "U" { print what, $2 >> "'"$work/used"'"; next }
            NF == 3 && $2 ~ /^[TDBRC]$/ { print what, $3 >> "'"$work/defined"'" }'
    done
    # "kind file symbol" of each use, matched with the defining "kind file".
    awk 'NR == FNR { owner[$3] = $1 " " $2; next }
         ($3 in owner) { print $1, $2, owner[$3], $3 }' \
        "$work/defined" "$work/used" >"$work/calls"
    if [ "$verbose" = 1 ]; then
        awk '{ print $2, "->", $4, $5 }' "$work/calls" | sort -u
    fi
    # The platform may call the program's entry point and nothing else of it.
    awk '$1 == "platform" && $3 == "program" && $5 != "_Z11korven_mainiPPc" {
             print $2, "names", $5, "of", $4 }' "$work/calls" >"$work/seam"
    if [ -s "$work/seam" ]; then
        echo "$label: a platform file names the program:"
        sort -u "$work/seam"
        status=1
    fi
    # Circles between the program's files.
    awk '$1 == "program" && $3 == "program" && $2 != $4 { print $2, $4 }' \
        "$work/calls" | sort -u >"$work/edges"
    if ! tsort "$work/edges" >/dev/null 2>"$work/loops"; then
        echo "$label: the program's files call one another in a circle:"
        grep -v "input contains a loop" "$work/loops" | sed 's/^tsort: //'
        status=1
    fi
    count="$(wc -l <"$work/edges")"
    echo "$label: $# objects, $count calls between the program's files, no circle" |
        { [ "$status" = 0 ] && cat || true; }
}

# The includes: "file includes header" for every quoted include of the
# program's folders and platform/, refused when the header's folder stands
# above the file's.
if [ -n "$sources" ]; then
    (cd "$sources" && grep -H '^#include "' $(find shell interaction console config textstream \
        platform -name '*.cpp' -o -name '*.h' | sort)) |
        sed 's/:#include "\([^"]*\)".*/ \1/' |
        awk 'function layer(path) {
                 split(path, part, "/")
                 if (part[1] == "shell") return 5
                 if (part[1] == "interaction") return 4
                 if (part[1] == "console") return 3
                 if (part[1] == "config") return 2
                 if (part[1] == "textstream") return 1
                 if (part[1] == "platform") return 0
                 return -1
             }
             layer($2) > layer($1) { print $1, "includes", $2, "from above it"; bad = 1 }
             END { exit bad }' >"$work/includes" || true
    if [ -s "$work/includes" ]; then
        echo "an include runs back up:"
        cat "$work/includes"
        status=1
    else
        echo "includes: every one goes to its own folder or below"
    fi
fi

for list in "$@"; do
    label="$(basename "$list" .txt)"
    if [ ! -s "$list" ]; then
        echo "$label: no list of objects in $list"
        status=1
        continue
    fi
    objects="$(cat "$list")"
    for object in $objects; do
        if [ ! -f "$object" ]; then
            echo "$label: $object is missing: build it first"
            exit 1
        fi
    done
    # shellcheck disable=SC2086
    check "$label" $objects
done
exit "$status"
