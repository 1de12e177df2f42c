#!/bin/sh
# SPDX-License-Identifier: MIT
# The three Debian packages are the same bytes when the same sources are
# built twice on one machine in every other way differently, as Debian's
# reproducible builds vary them: two copies of the working tree at different
# paths, each a git checkout of one commit; the build directory inside the
# source tree, then outside it; umask 022, then 002 (and cpack under 077);
# another time zone and locale; when run as root, the second tree owned by
# another user than the one who builds it (git calls such a tree's ownership
# dubious) and its packages made by a third; and the build times, apart by
# the length of a build.
# SOURCE_DATE_EPOCH is left unset: the date must come from the commit.
# diffoscope says how packages that differ do.
#
# Also, in the first tree: cpack makes the packages from the tree as built
# (a source changed after the build is not built again, nothing of the tree
# is relinked); and the uninstall recipe of the README takes away every
# file and directory a plain `cmake --install` put there.
#
#   fresh_trees.sh CMAKE CPACK SOURCE_DIR WORK_DIR
set -eu
cmake="$1"
cpack="$2"
source="$3"
work="$4"

for tool in dpkg-deb dpkg-shlibdeps git; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing (.ci/packages installs it): the packages' bytes are not compared"
        exit 77
    fi
done
rm -rf "$work"
mkdir -p "$work"
# The copies may be owned by another user; the directory above them must be
# open to that user.
chmod 755 "$work"

say() { printf '%s\n' "$*"; }
fail() {
    say "$*"
    exit 1
}

# A copy of the working tree (tracked files and new ones, as they are now),
# its files dated when it is made, as a clone's are, and made a git checkout
# of one commit dated as the original's.
copy_tree() {
    to="$1"
    mkdir -p "$to"
    if git -c safe.directory='*' -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        when=$(git -c safe.directory='*' -C "$source" log -1 --format=%ct)
        (cd "$source" && git -c safe.directory='*' ls-files -z --cached --others --exclude-standard) |
            (cd "$source" && xargs -0 sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh) |
            (cd "$source" && tar --null -T - -cf -) | (cd "$to" && tar -xmf -)
    else
        when=1798200000
        (cd "$source" && tar --exclude='./build*' -cf - .) | (cd "$to" && tar -xmf -)
    fi
    (cd "$to" && git init -q && git add -A &&
        GIT_AUTHOR_DATE="@$when +0000" GIT_COMMITTER_DATE="@$when +0000" \
            git -c user.name=builder -c user.email=builder@korven.invalid \
            -c commit.gpgsign=false commit -q -m "the sources")
}

# build SOURCE BUILD_DIR UMASK TZ LOCALE: configures and builds the
# programs and the MS-DOS build, without the tests.
build() {
    log="$2.log"
    (
        umask "$3"
        env -u SOURCE_DATE_EPOCH TZ="$4" LC_ALL="$5" LANG="$5" \
            "$cmake" -S "$1" -B "$2" -DBUILD_TESTING=OFF -DKORVEN_WERROR=OFF >>"$log" 2>&1 &&
            env -u SOURCE_DATE_EPOCH TZ="$4" LC_ALL="$5" LANG="$5" \
                "$cmake" --build "$2" -j4 >>"$log" 2>&1
    ) || {
        cat "$log"
        fail "the build in $2 failed"
    }
}

# package BUILD_DIR OUT UMASK TZ LOCALE [USER]: cpack -G DEB into OUT.
package() {
    log="$2.log"
    mkdir -p "$2"
    run=""
    if [ -n "${6:-}" ]; then
        chown "$6" "$2"
        run="setpriv --reuid=$6 --regid=$(id -g "$6") --clear-groups --"
    fi
    (
        umask "$3"
        cd "$2" &&
            env -u SOURCE_DATE_EPOCH HOME="$2" TZ="$4" LC_ALL="$5" LANG="$5" \
                $run "$cpack" -G DEB --config "$1/CPackConfig.cmake" -B "$2" >>"$log" 2>&1
    ) || {
        cat "$log"
        fail "cpack in $1 failed"
    }
}

# The locale of the second build: another than C where the machine has one.
other_locale=$(locale -a 2>/dev/null | grep -v -i -x -e C -e POSIX -e 'C.utf-\{0,1\}8' | head -n 1)
[ -n "$other_locale" ] || other_locale=C.UTF-8

builder=""
packager=""
if [ "$(id -u)" = 0 ]; then
    # Two users of the machine's own: the owner of the second tree and the
    # one who packages it.
    for candidate in nobody daemon bin sys; do
        id "$candidate" >/dev/null 2>&1 || continue
        if [ -z "$builder" ]; then
            builder=$candidate
        elif [ -z "$packager" ]; then
            packager=$candidate
        fi
    done
fi

# The first: its build directory inside the source tree.
copy_tree "$work/one/korven"
build "$work/one/korven" "$work/one/korven/build" 022 UTC0 C
# A source changed after the build: cpack must not build it again.
korven="$work/one/korven/build/korven"
before=$(stat -c %Y.%i "$korven")
sleep 1
touch "$work/one/korven/shell/shell.cpp"
package "$work/one/korven/build" "$work/one/packages" 022 UTC0 C
grep -E 'Linking|Building|Built target' "$work/one/packages.log" &&
    fail "cpack built the tree again (above)"
[ "$(stat -c %Y.%i "$korven")" = "$before" ] || fail "cpack relinked $korven"

# Installed, then uninstalled as the README says: nothing of it is left
# (the prefix's shared directories, bin and share/man, may stay, empty).
installed="$work/one/installed"
prefix="$installed/home/user/.local"
mkdir -p "$installed/home/user"
"$cmake" --install "$work/one/korven/build" --prefix "$prefix" >"$installed.log" 2>&1 || {
    cat "$installed.log"
    fail "cmake --install failed"
}
(
    cd "$work/one/korven"
    xargs -d '\n' rm -f -- <build/install_manifest.txt
    rmdir "$prefix/share/korven/diskette" "$prefix/share/korven/dos" "$prefix/share/korven" \
        "$prefix/share/doc/korven"
) || fail "the uninstall recipe failed"
left=$(cd "$installed" && find . ! -type d)
[ -z "$left" ] || fail "the uninstall recipe left: $left"
left=$(cd "$prefix" && find . -mindepth 1 -type d | grep -v -x -e ./bin -e ./share -e ./share/man \
    -e ./share/man/man1 -e ./share/doc || true)
[ -z "$left" ] || fail "the uninstall recipe left the directories: $left"

# The second: elsewhere, deeper, its build directory outside the source
# tree, owned by another user when the test runs as root.
second="$work/two/a/longer/path/to/the/sources"
copy_tree "$second"
if [ -n "$builder" ]; then
    chown -R "$builder" "$work/two"
    say "the second tree is owned by $builder, built by $(id -un), packaged by $packager"
else
    say "not run as root: the trees and packages are the user's own"
fi
build "$second" "$work/two/build" 002 ZZZ-14 "$other_locale"
# cpack writes its install manifests into the build tree.
[ -z "$packager" ] || chown -R "$packager" "$work/two/build"
package "$work/two/build" "$work/two/packages" 077 ZZZ-14 "$other_locale" "$packager"

status=0
for deb in "$work/one/packages/"*.deb; do
    name=$(basename "$deb")
    other="$work/two/packages/$name"
    if [ ! -f "$other" ]; then
        say "$name: made by the first build only"
        status=1
    elif ! cmp -s "$deb" "$other"; then
        say "$name differs between the two builds:"
        if command -v diffoscope >/dev/null 2>&1; then
            diffoscope --no-progress "$deb" "$other" || true
        else
            say "(diffoscope, from the Debian package diffoscope-minimal, would say how)"
            cmp "$deb" "$other" || true
        fi
        status=1
    fi
done
count=$(ls "$work/one/packages/"*.deb | wc -l)
[ "$count" = 3 ] || {
    say "the first build made $count packages, not 3"
    status=1
}
[ "$status" = 0 ] && say "the $count packages are the same bytes" && rm -rf "$work"
exit "$status"
