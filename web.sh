#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the program for web browsers: the static folder build-web/web/
# (index.html, korven.js, korven.wasm), served by any static file server.
set -eu
cd "$(dirname "$0")"
sh .ci/install-packages
# Debian's emcc takes its JavaScript modules from Debian's node path, also
# when the first node on the PATH is another one.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j"$(nproc)"
echo "build-web/web: serve it with  python3 -m http.server -d build-web/web" >&2
