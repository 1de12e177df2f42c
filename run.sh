#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the terminal program and runs it from the diskette's directory.
set -eu
cd "$(dirname "$0")"
sh .ci/install-packages
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target korven
cd diskette
exec ../build/korven "$@"
