#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds everything and runs every test, with the compilers' warnings as
# errors: once as released (the preset release, build/), once with
# AddressSanitizer and UndefinedBehaviorSanitizer (sanitize,
# build-sanitize/); the page for web browsers (web, build-web/) is built
# once, and the browser test in build/ loads it; everything is built once
# more with clang (clang, build-clang/), for clang's warnings, and its
# packages' dependencies are checked; korven and its terminal tests once with
# the POSIX.1-2008 fallbacks of the calls only Linux has (portable,
# build-portable/).
set -eu
cd "$(dirname "$0")"
sh .ci/install-packages
jobs="$(nproc)"
cmake --preset release -DKORVEN_WERROR=ON
cmake --build --preset release -j"$jobs"
cmake --preset web -DKORVEN_WERROR=ON >/dev/null
cmake --build --preset web -j"$jobs"
KORVEN_REQUIRE_WEB=1 ctest --preset release -j"$jobs"
cmake --preset clang -DKORVEN_WERROR=ON >/dev/null
cmake --build --preset clang -j"$jobs"
# clang's packages depend only on the libraries their programs use, too.
ctest --preset clang -R '^Package\.TheThreeDebianPackagesHoldTheLayoutAndRun$'
cmake --preset portable -DKORVEN_WERROR=ON >/dev/null
cmake --build --preset portable -j"$jobs"
ctest --preset portable -j"$jobs"
cmake --preset sanitize -DKORVEN_WERROR=ON
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"
