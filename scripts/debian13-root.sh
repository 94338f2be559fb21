#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and tests the viewer on Debian 13 (trixie, Qt 6.8) from a Debian 12 machine, in a Debian 13 root.
#
#   scripts/debian13-root.sh test       ready, tests/debian13/mounts-test.sh, build, then the install test
#                                       (tests/package/install-test.sh) of the package in a bare Debian 13
#                                       root; ends with both releases' test counts
#   scripts/debian13-root.sh build      in the root: the default build (no benchmarks) with warnings as
#                                       errors, its unit and end-to-end tests (ctest --preset default) under
#                                       a private X server, the Debian package and
#                                       tests/package/package-test.sh on it
#   scripts/debian13-root.sh package    only the Debian 13 package (dist/debian13/qorv-viewer_*.deb)
#   scripts/debian13-root.sh run CMD... CMD in the root, in the source tree (mounted as /src)
#   scripts/debian13-root.sh ready      makes the root and installs its packages, nothing more
#   scripts/debian13-root.sh counts     both releases' test counts, from the last build and test run
#
# The root is made once with `debootstrap --variant=minbase` from the Debian mirror this machine's apt
# uses, and then gets what scripts/setup.sh installs, run inside it. A stamp in the root holds the hash of
# the package list setup.sh names there: later runs reuse the root and only run setup.sh again when the
# list changed. The root lies outside the source tree (QORV_DEBIAN13_ROOT, default
# /var/cache/qorv/trixie-root), so that a fresh clone reuses it, its compiler cache and its build folder:
# while a command runs, the tree's build/ and dist/ are folders of the root, never the Debian 12 ones.
#
# /proc, /dev, /sys, the source tree and a fresh /tmp are mounted only while a command runs, in a mount
# namespace of the run's own, and taken down when it ends, also when it is interrupted: every process
# left in the root is ended first, so nothing keeps the mounts alive. Needs root (it asks sudo otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
root=${QORV_DEBIAN13_ROOT:-/var/cache/qorv/trixie-root}
suite=trixie
# The root's build folder, its package folder and compiler cache.
work=/var/lib/qorv
self=$src/scripts/debian13-root.sh

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=QORV_DEBIAN13_ROOT,QORV_DEBIAN_MIRROR,QORV_JOBS "$self" "$@"
fi

# When the whole command began, for the time it reports (the run goes on in a process of its own).
: "${QORV_DEBIAN13_STARTED:=$(date +%s)}"
export QORV_DEBIAN13_STARTED

usage() {
    sed -n '3,15p' "$self" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

# The Debian archive and its security archive, as this machine's apt names them (deb822 and one-line
# sources), unless QORV_DEBIAN_MIRROR names the archive.
apt_uris() {
    {
        sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | tr ' ' '\n'
        sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\{0,1\}\([^[:space:]]\+\).*/\2/p' \
            /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null
    } | grep -E '^(https?|file):' || true
}
mirror=${QORV_DEBIAN_MIRROR:-$(apt_uris | grep -v -- '-security' | head -n 1)}
mirror=${mirror:-http://deb.debian.org/debian}
security=$(apt_uris | grep -- '-security' | head -n 1)
security=${security:-http://deb.debian.org/debian-security}

# ---- outside the root, in the run's own mount namespace

# shellcheck source=root-processes.sh
source scripts/root-processes.sh

mounted=()
mount_for_run() {
    mkdir -p "$src/build" "$src/dist" "$root/src" "$root$work/build" "$root$work/dist" "$root$work/ccache"
    bind() { # source target [options]
        mount "${@:3}" "$1" "$2"
        mounted+=("$2")
    }
    # The root a mount point of its own, as "/" is: the tests' own mount namespaces change its propagation.
    bind "$root" "$root" --bind
    bind /proc "$root/proc" --rbind
    bind /sys "$root/sys" --rbind
    bind /dev "$root/dev" --rbind
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mounted+=("$root/tmp")
    bind "$src" "$root/src" --bind
    bind "$root$work/build" "$root/src/build" --bind
    bind "$root$work/dist" "$root/src/dist" --bind
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
}

unmount_all() {
    end_root_processes
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" || true
    done
    mounted=()
}

# COMMAND... in the root, in /src, with a clean environment; returns its status.
in_root() {
    local jobs=${QORV_JOBS:-$(nproc)}
    # In the background and waited for, so that a signal to this script runs its trap at once; with this
    # script's standard input, which a command in the background would otherwise not get.
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
        TERM="${TERM:-dumb}" QORV_JOBS="$jobs" CCACHE_DIR="$work/ccache" CCACHE_BASEDIR=/src CCACHE_NOHASHDIR=true \
        CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache \
        /bin/bash -c 'cd /src && "$@"' in-root "$@" <&0 &
    local child=$!
    local status=0
    wait "$child" || status=$?
    return "$status"
}

make_root() {
    if ! command -v debootstrap >/dev/null; then
        echo "debian13-root: installing debootstrap"
        apt-get -o DPkg::Lock::Timeout=900 update -qq
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
            debootstrap >/dev/null
    fi
    echo "debian13-root: making $root from $mirror (debootstrap --variant=minbase $suite)"
    local new=$root.new
    # A root left half made by an interrupted run is started again; its mounts went with that run.
    rm -rf --one-file-system "$new"
    mkdir -p "$(dirname "$root")"
    debootstrap --variant=minbase "$suite" "$new" "$mirror" >"$new.log" 2>&1 || {
        tail -20 "$new.log" >&2
        echo "debian13-root: debootstrap failed (whole log: $new.log)" >&2
        exit 1
    }
    printf 'deb %s %s main\ndeb %s %s-updates main\ndeb %s %s-security main\n' "$mirror" "$suite" "$mirror" \
        "$suite" "$security" "$suite" >"$new/etc/apt/sources.list"
    # No documentation in the root, and no services started by package scripts.
    printf 'path-exclude /usr/share/doc/*\npath-include /usr/share/doc/*/copyright\npath-exclude /usr/share/man/*\n' \
        >"$new/etc/dpkg/dpkg.cfg.d/01-qorv-nodoc"
    printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
    chmod 755 "$new/usr/sbin/policy-rc.d"
    rm -f "$new.log"
    mv "$new" "$root"
}

# The packages of scripts/setup.sh, installed when the list differs from the one the stamp recorded, and
# the release's updates once a week. Only the Debian packages: the npm packages of the shared tree are
# the build's to see to, so that this can run beside the machine's own set-up.
install_packages() {
    local stamp=$root$work/packages.sha256 hash
    hash=$(in_root scripts/setup.sh --list | sha256sum | cut -d' ' -f1)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ] && [ -z "$(find "$stamp" -mtime +7)" ]; then
        return 0
    fi
    echo "debian13-root: installing the packages of scripts/setup.sh and the release's updates in the root"
    # An install that an interrupted run left unfinished is finished first.
    in_root dpkg --configure -a
    in_root apt-get -qq update
    in_root env DEBIAN_FRONTEND=noninteractive apt-get -qq -y upgrade >/dev/null
    in_root scripts/setup.sh --packages
    echo "$hash" >"$stamp"
}

# The benchmarks are left out: no test uses them, and Debian 12's build has them with warnings as errors.
build_and_test() {
    in_root bash -euo pipefail -c '
        ./scripts/setup.sh
        started=$SECONDS
        cmake --preset default -DQORV_WARNINGS_AS_ERRORS=ON -DQORV_BUILD_BENCH=OFF >/dev/null
        cmake --build --preset default -j "$QORV_JOBS" >build/build.log 2>&1 || { tail -50 build/build.log; exit 1; }
        if grep -q "warning:" build/build.log; then grep "warning:" build/build.log; exit 1; fi
        echo "debian13-root: built in $((SECONDS - started)) s"
        source scripts/test-env.sh
        start_test_env
        trap stop_test_env EXIT
        started=$SECONDS
        ctest --preset default -j "$QORV_JOBS" | tee build/ctest.log
        echo "debian13-root: tests ran in $((SECONDS - started)) s"'
}

package() {
    in_root bash -euo pipefail -c '
        ./scripts/package.sh >/dev/null
        tests/package/package-test.sh'
    mkdir -p "$src/dist/debian13"
    rm -f "$src/dist/debian13"/qorv-viewer_*.deb
    cp "$root$work/dist"/qorv-viewer_*.deb "$src/dist/debian13/"
    ls "$src/dist/debian13"/qorv-viewer_*.deb
}

# "N tests" from a ctest summary line.
ctest_count() { sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$1" | tail -n 1; }

# Both releases' test counts: Debian 12's build/ and the root's last test run. "$1" ends the line.
counts() {
    local qt13 qt12 n12
    qt13=$(chroot "$root" dpkg-query -W -f='${Version}' qt6-base-dev | sed 's/[+-].*//')
    qt12=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null | sed 's/[+-].*//')
    # Listing the end-to-end tests starts them, with a display (any will do).
    n12=$(QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 ctest --test-dir build -N 2>/dev/null |
        sed -n 's/^Total Tests: //p') || true
    echo "debian13-root: test counts: Debian 12 (Qt ${qt12:-?}) ${n12:-?} tests in build/;" \
        "Debian 13 (Qt $qt13) $(ctest_count "$root$work/build/ctest.log") tests, all passed$1"
}

in_namespace() {
    local command=${1:-}
    [ -n "$command" ] || usage
    shift
    # One run at a time: the end of a run ends every process in the root.
    mkdir -p "$(dirname "$root")"
    exec 9>"$root.lock"
    if ! flock -n 9; then
        echo "debian13-root: waiting for the other run in $root to end"
        flock 9
    fi
    trap unmount_all EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    local started=$SECONDS
    if [ ! -x "$root/usr/bin/apt-get" ]; then make_root; fi
    mount_for_run
    install_packages
    echo "debian13-root: root ready in $((SECONDS - started)) s ($root)"
    case "$command" in
    ready) ;;
    run) in_root "$@" ;;
    package) package ;;
    build)
        build_and_test
        package
        ;;
    *) usage ;;
    esac
}

# Mounts made in a namespace of the run's own never show in, nor propagate to, the machine's tree.
namespaced() {
    unshare --mount --propagation private -- "$self" --in-namespace "$@" &
    local run=$! status=0
    # A signal for this script ends the run the way it would end the run alone.
    trap 'kill -TERM $run 2>/dev/null; wait $run; exit 143' TERM
    trap 'kill -TERM $run 2>/dev/null; wait $run; exit 130' INT
    wait "$run" || status=$?
    trap - TERM INT
    return "$status"
}
case "${1:-}" in
--in-namespace)
    shift
    in_namespace "$@"
    ;;
test)
    # That runs leave nothing behind is checked from outside them, in the machine's own namespace; the
    # package is installed in a bare root of its own, where a dependency it does not name would be missing.
    namespaced ready
    tests/debian13/mounts-test.sh
    namespaced build
    tests/package/install-test.sh trixie dist/debian13/qorv-viewer_*.deb "$root$work/build" \
        dist/debian13/demo-book.png
    counts "; $(($(date +%s) - QORV_DEBIAN13_STARTED)) s for Debian 13 in all"
    ;;
counts) counts "" ;;
*) exec unshare --mount --propagation private -- "$self" --in-namespace "$@" ;;
esac
