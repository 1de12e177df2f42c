#!/bin/sh
# SPDX-License-Identifier: MIT
# The install tests pass on a machine that has colours files of its own:
# /etc/korven/KORVEN.MGR, and ~/.config/korven/KORVEN.MGR and
# $XDG_CONFIG_HOME/korven/KORVEN.MGR of the user who runs them.  The
# machine's file is laid over /etc in a mount namespace of the test's own
# (an overlay), so that nothing is written into /etc and no other process
# sees it; this needs root and unshare (util-linux).
#
#   machine_files.sh INSTALL_TESTS WORK_DIR
set -eu
tests="$1"
work="$2"
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null 2>&1; then
    echo "needs root and unshare to lay a file over /etc unseen: not run"
    exit 77
fi
rm -rf "$work"
mkdir -p "$work/etc/korven" "$work/overlay-work" "$work/home/.config/korven" "$work/xdg/korven"
trap 'rm -rf "$work"' EXIT
# Colours of their own, each unlike the diskette's.
printf '[KORVEN]\r\n5,14,13,1,4,4\r\n' >"$work/etc/korven/KORVEN.MGR"
printf '[KORVEN]\r\n6,10,12,2,4,4\r\n' >"$work/home/.config/korven/KORVEN.MGR"
printf '[KORVEN]\r\n3,12,10,4,4,4\r\n' >"$work/xdg/korven/KORVEN.MGR"
unshare --mount --propagation private sh -c '
    work="$1"
    tests="$2"
    mount -t overlay overlay -o "lowerdir=/etc,upperdir=$work/etc,workdir=$work/overlay-work" /etc ||
        { echo "no overlay over /etc in this namespace: not run"; exit 77; }
    cmp -s /etc/korven/KORVEN.MGR "$work/etc/korven/KORVEN.MGR" ||
        { echo "/etc/korven/KORVEN.MGR is not the test'"'"'s own"; exit 1; }
    HOME="$work/home" XDG_CONFIG_HOME="$work/xdg" exec "$tests" --gtest_filter="Install.*"
' sh "$work" "$tests"
