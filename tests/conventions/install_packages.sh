#!/bin/sh
# SPDX-License-Identifier: MIT
# .ci/install-packages on a shared machine: while another apt-get holds the
# package manager's lock it waits, saying so once, then installs what the
# list asks for (a package marked without-recommends without them); a lock
# held longer than it waits for is a failure that names the lock.  apt-get,
# dpkg and sudo are stand-ins that record what they are asked and play a
# held lock; nothing is installed.
#
#   install_packages.sh SOURCE_DIR WORK_DIR
set -eu
source="$1"
work="$2"
rm -rf "$work"
mkdir -p "$work/bin"
trap 'rm -rf "$work"' EXIT
# The stand-ins: nothing is installed; apt-get's lock is held for the first
# $LOCKED_TIMES calls (each a busy update or install), then free.
cat >"$work/bin/dpkg-query" <<'END'
#!/bin/sh
exit 0
END
cat >"$work/bin/dpkg" <<'END'
#!/bin/sh
exit 1
END
cat >"$work/bin/sudo" <<'END'
#!/bin/sh
exec "$@"
END
cat >"$work/bin/apt-get" <<'END'
#!/bin/sh
echo "$*" >>"$WORK/apt-get.calls"
count=$(cat "$WORK/locked" 2>/dev/null || echo 0)
if [ "$count" -lt "$LOCKED_TIMES" ]; then
    echo $((count + 1)) >"$WORK/locked"
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)"
    echo "E: Unable to lock directory /var/lib/apt/lists/"
    exit 100
fi
exit 0
END
chmod +x "$work/bin/"*
printf '# a list\nfirst-package\nsecond-package without-recommends\n' >"$work/list"
status=0

# Held for two calls: waited for.
if ! env PATH="$work/bin:$PATH" WORK="$work" LOCKED_TIMES=2 KORVEN_APT_LOCK_WAIT=60 \
    sh "$source/.ci/install-packages" "$work/list" >"$work/out" 2>&1; then
    cat "$work/out"
    echo "install-packages did not wait for the lock"
    status=1
fi
expected="-o DPkg::Lock::Timeout=60 update -qq
-o DPkg::Lock::Timeout=60 update -qq
-o DPkg::Lock::Timeout=60 update -qq
-o DPkg::Lock::Timeout=60 install -y -qq first-package
-o DPkg::Lock::Timeout=60 install -y -qq --no-install-recommends second-package"
if [ "$(cat "$work/apt-get.calls")" != "$expected" ]; then
    echo "apt-get was asked:"
    cat "$work/apt-get.calls"
    echo "not:"
    echo "$expected"
    status=1
fi
if [ "$(grep -c 'waiting for another package manager' "$work/out")" != 1 ]; then
    cat "$work/out"
    echo "install-packages did not say once that it waits"
    status=1
fi

# Held longer than it waits: a failure, with apt-get's own words.
rm -f "$work/apt-get.calls" "$work/locked"
if env PATH="$work/bin:$PATH" WORK="$work" LOCKED_TIMES=1000 KORVEN_APT_LOCK_WAIT=3 \
    sh "$source/.ci/install-packages" "$work/list" >"$work/out" 2>&1; then
    cat "$work/out"
    echo "install-packages succeeded while the lock stayed held"
    status=1
elif ! grep -q 'Could not get lock /var/lib/apt/lists/lock' "$work/out" ||
    ! grep -q 'held its lock for 3 seconds: giving up' "$work/out"; then
    cat "$work/out"
    echo "install-packages gave up without naming the lock"
    status=1
fi
exit "$status"
