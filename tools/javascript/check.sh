#!/bin/sh
# SPDX-License-Identifier: MIT
# The page's JavaScript held to the house's standard, as the C++ is by
# clang-format and clang-tidy: Prettier's layout (.prettierrc.yaml) and
# ESLint's checks (tools/javascript/eslint.config.mjs).  Both are npm
# development dependencies pinned in tools/javascript/package.json and its
# lock, installed with npm ci into TOOLS_DIR (a folder of the build tree),
# never into the source tree.
#
#     check.sh install SOURCE_DIR TOOLS_DIR   installs them, when the lock changed
#     check.sh layout SOURCE_DIR TOOLS_DIR    lays every script out in place
#     check.sh format SOURCE_DIR TOOLS_DIR    changes nothing; names each script
#                                             not in the layout and exits 1 if any
#     check.sh lint SOURCE_DIR TOOLS_DIR      prints ESLint's findings; exits 1 on any
#
# `cmake --build build --target format_js` runs layout; the ctests
# conventions.js_format and conventions.js_lint run format and lint, after
# conventions.js_tools has run install.
set -eu
if [ $# -ne 3 ]; then
    echo "usage: check.sh install|layout|format|lint SOURCE_DIR TOOLS_DIR" >&2
    exit 2
fi
mode="$1"
source_dir="$(cd "$2" && pwd)"
mkdir -p "$3"
tools="$(cd "$3" && pwd)"
here="$source_dir/tools/javascript"

install() {
    # The stamp is the lock the folder was installed from.
    if cmp -s "$here/package-lock.json" "$tools/installed-lock.json" &&
        [ -d "$tools/node_modules" ]; then
        return 0
    fi
    if ! command -v npm >/dev/null 2>&1; then
        echo "npm is missing: install the Debian package npm (sh .ci/install-packages)"
        exit 1
    fi
    rm -f "$tools/installed-lock.json"
    cp "$here/package.json" "$here/package-lock.json" "$tools/"
    (cd "$tools" && npm ci --no-audit --no-fund >/dev/null)
    cp "$here/package-lock.json" "$tools/installed-lock.json"
}

# The scripts of the tree (the dependencies' folders and the build trees left
# out), relative to the source folder.
scripts() {
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$source_dir" ls-files -- '*.js' '*.mjs'
    else
        (cd "$source_dir" && find platform tools tests bench docs \
            \( -name node_modules -prune \) -o \( -name '*.js' -o -name '*.mjs' \) -print)
    fi | sort
}

case "$mode" in
install)
    install
    ;;
layout | format | lint)
    install
    if [ ! -x "$tools/node_modules/.bin/prettier" ] || [ ! -x "$tools/node_modules/.bin/eslint" ]; then
        echo "the tools are missing from $tools: run check.sh install"
        exit 1
    fi
    # ESLint's settings import its packages, so they are read from beside them.
    cp "$here/eslint.config.mjs" "$tools/eslint.config.mjs"
    files=$(scripts)
    cd "$source_dir"
    case "$mode" in
    layout) "$tools/node_modules/.bin/prettier" --config .prettierrc.yaml --log-level warn \
        --write $files ;;
    format)
        if ! "$tools/node_modules/.bin/prettier" --config .prettierrc.yaml --list-different \
            $files; then
            echo "these scripts are not in the house layout: check.sh layout lays them out"
            exit 1
        fi
        ;;
    lint) "$tools/node_modules/.bin/eslint" --config "$tools/eslint.config.mjs" --max-warnings 0 \
        $files ;;
    esac
    ;;
*)
    echo "check.sh: $mode: install, layout, format or lint" >&2
    exit 2
    ;;
esac
