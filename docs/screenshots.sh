#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the pictures of the README: runs the program on the emulated PC from
# diskette/, once for each screen, with the keys that lead there, and writes
# what the screen shows as PNG files; the typical run becomes an animated
# PNG (apngasm).  The mouse driver is left out, so no pointer covers a cell.
#
# usage: sh docs/screenshots.sh [KORVEN_SIM [OUT_DIR]]
#   KORVEN_SIM  the harness (default: build/korven-sim)
#   OUT_DIR     where the pictures go (default: docs/)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
sim=${1:-$root/build/korven-sim}
out=${2:-$root/docs}

if [ ! -x "$sim" ]; then
    echo "screenshots.sh: $sim is not built (cmake --build build)" >&2
    exit 2
fi
if ! command -v apngasm > /dev/null; then
    echo "screenshots.sh: apngasm is missing (Debian package apngasm)" >&2
    exit 2
fi
mkdir -p "$out"

# The keys of the typical run: past the intro, down the adapter list to
# "IBM VGA (or compatible)" (row 13), then the self-running demonstration
# at the speed "PC AT".
to_vga="Enter Down Down Down Down Down Down Down Down Down Down Down Down Enter"
self_running="Down Enter"
pc_at="Down Down Enter"

# shot NAME KEYS [OPTION...]: the screen after KEYS as OUT_DIR/NAME.png.
shot() {
    name=$1
    keys=$2
    shift 2
    "$sim" --dir "$root/diskette" --no-mouse "$@" --keys "$keys" \
        --png "$out/$name.png" > /dev/null
}

shot intro ""
shot adapters "Enter"
shot main-menu "$to_vga"
shot document "$to_vga Enter"
shot samples "$to_vga Down Down Down Enter"
shot speeds "$to_vga $self_running"
shot launch-failed "$to_vga $self_running $pc_at"
shot monochrome "$to_vga" --mode 7

# The typical run, one frame a screen, ending with the hand-over.
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT
"$sim" --dir "$root/diskette" --no-mouse --launchable PLAYBACK.EXE \
    --keys "$to_vga $self_running $pc_at" --png-every "$frames/frame" > /dev/null
# Half a second a screen; the first and the last are held for two seconds
# (apngasm reads a frame's own delay from a text file of its name).
set -- "$frames"/frame*.png
for last in "$@"; do :; done
echo "delay=20/10" > "${1%.png}.txt"
echo "delay=20/10" > "${last%.png}.txt"
apngasm "$frames/typical-run.png" "$1" 5 10 > /dev/null
mv "$frames/typical-run.png" "$out/typical-run.png"
