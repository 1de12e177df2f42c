#!/bin/sh
# SPDX-License-Identifier: MIT
# Every source, script and build file of the tree says its licence in its
# first lines (an SPDX-License-Identifier line), as LICENSE gives it.
# usage: licence_headers.sh SOURCE_DIR
set -eu
cd "$1"
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git checkout: the tree's files cannot be listed; nothing checked"
  exit 77
fi
missing=$(git ls-files -- '*.cpp' '*.h' '*.S' '*.ld' '*.js' '*.py' '*.sh' '*.cmake' \
    '*.html' '*.1' 'CMakeLists.txt' '.ci/*' '.clang-format' '.clang-tidy' '.editorconfig' \
    '.gitignore' 'bench/packages' |
  while read -r file; do
    [ -f "$file" ] || continue
    # REUSE-IgnoreStart: the line looked for, not this file's own
    head -n 4 "$file" | grep -q 'SPDX-License-Identifier: MIT' || echo "$file"
  done)
if [ -n "$missing" ]; then
  echo "these files do not say their licence in their first four lines"
  echo "(add a comment 'SPDX-License-Identifier: MIT'):"
  # REUSE-IgnoreEnd
  echo "$missing"
  exit 1
fi
