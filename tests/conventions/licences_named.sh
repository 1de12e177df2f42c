#!/bin/sh
# SPDX-License-Identifier: MIT
# Wherever the console font's glyphs go, its licence is named: the page's
# help links to a licence note that names the font's origin and the GNU GPL
# version 2; NOTICE names every place the glyphs go; korven-tools' copyright
# has a stanza for them (its bytes are checked by the package tests).
# usage: licences_named.sh SOURCE_DIR
set -eu
cd "$1"
status=0
page=platform/web/index.html
help=$(sed -n '/<aside id="korven-help"/,/<\/aside>/p' "$page")
note=$(sed -n '/<section id="korven-licence"/,/<\/section>/p' "$page" | tr -s ' \n' '  ')
if ! printf '%s\n' "$help" | grep -q 'href="#korven-licence"'; then
    echo "$page: the help does not link to the licence note (#korven-licence)"
    status=1
fi
for told in "console-data" "default8x16" "GNU General Public License version 2" "MIT licence"; do
    case "$note" in
        *"$told"*) ;;
        *)
            echo "$page: the licence note does not name $told"
            status=1
            ;;
    esac
done
for told in "korven-sim" "korven.*.wasm" "icon-*.png" "docs/*.png" "GPL-2.0-only"; do
    if ! grep -q -F -- "$told" NOTICE; then
        echo "NOTICE does not name $told"
        status=1
    fi
done
if ! grep -q '^License: GPL-2$' packaging/copyright-font ||
    ! grep -q '^Files: .*render_font.cpp$' packaging/copyright-font; then
    echo "packaging/copyright-font has no Files: stanza with the GPL-2 for the font's table"
    status=1
fi
exit "$status"
