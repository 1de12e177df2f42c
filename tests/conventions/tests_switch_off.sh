#!/bin/sh
# SPDX-License-Identifier: MIT
# Configures the tree with BUILD_TESTING off in a directory of its own and
# checks that the programs are still built and nothing of the tests is:
#
#   tests_switch_off.sh CMAKE SOURCE_DIR WORK_DIR
set -eu
cmake="$1"
source="$2"
work="$3"
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
if ! "$cmake" -S "$source" -B "$work" -G "Unix Makefiles" -DBUILD_TESTING=OFF >"$work.log" 2>&1; then
    cat "$work.log"
    rm -f "$work.log"
    exit 1
fi
rm -f "$work.log"
targets=$("$cmake" --build "$work" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')
status=0
for wanted in korven korven-sim korven_com korven_standins; do
    if ! printf '%s\n' "$targets" | grep -qx -- "$wanted"; then
        echo "with BUILD_TESTING off, $wanted is not built"
        status=1
    fi
done
for target in $targets; do
    case "$target" in
        *test*|korven-web-expect|fuzz_*|korven_dos_tools|korven_convention_fixture)
            echo "with BUILD_TESTING off, $target is still built"
            status=1
            ;;
    esac
done
if [ -e "$work/CTestTestfile.cmake" ]; then
    echo "with BUILD_TESTING off, ctest still finds tests"
    status=1
fi
[ "$status" = 0 ] && echo "with BUILD_TESTING off: the programs and no test"
exit $status
