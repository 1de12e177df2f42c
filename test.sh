#!/bin/sh
# Builds everything and runs every test: once as released, once with
# AddressSanitizer and UndefinedBehaviorSanitizer; the page for web browsers
# is built and tested once.
set -eu
cd "$(dirname "$0")"
sh .ci/install-packages
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
# The page for web browsers, which the browser test loads.
sh ./web.sh
KORVEN_REQUIRE_WEB=1 ctest --test-dir build --output-on-failure -j"$jobs"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKORVEN_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
