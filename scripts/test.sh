#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with warnings as errors, checks the formatting and runs clang-tidy, then runs the whole
# test suite: unit and end-to-end tests (under a private Xvfb and PulseAudio), the unit tests again under
# the address and undefined-behaviour sanitizers, the Debian package's tests, then a bounded run of each
# fuzz target. On Debian 12 also the install tests in bare Debian 12 and 13 roots and the build and tests
# on Debian 13 (scripts/debian13-root.sh).
#
# What waits on the Debian mirror (making the Debian roots and installing their packages, the install
# tests) runs in the background beside the builds and tests, started as soon as it can be. Its output is
# kept in build/test-logs/NAME.log and shown when it is waited for; a failure of it fails the command, and
# an interrupted command ends it (the root scripts take their mounts down and end their processes).
# Each step ends with a line "test.sh: STEP N s"; the last lines list them all.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=process-tree.sh
source scripts/process-tree.sh

jobs=$(nproc)
started_all=$SECONDS
times=()
timed() { # LINE
    echo "test.sh: $1"
    times+=("$1")
}
# step NAME COMMAND...: runs the command (set -e holds) and tells how long it took.
step() {
    local name=$1 started=$SECONDS
    shift
    "$@"
    timed "$name $((SECONDS - started)) s"
}

logs=build/test-logs
mkdir -p "$logs"
declare -A background_pid=()
# background NAME COMMAND...: the command in the background, its output in $logs/NAME.log.
background() {
    local name=$1
    shift
    (
        started=$SECONDS
        status=0
        "$@" || status=$?
        echo "test.sh: $name $((SECONDS - started)) s (in the background)"
        exit "$status"
    ) </dev/null >"$logs/$name.log" 2>&1 &
    background_pid[$name]=$!
    echo "test.sh: $name started in the background ($logs/$name.log)"
}
# await NAME: waits for it, shows its output, and fails when it failed.
await() {
    local name=$1 started=$SECONDS status=0
    wait "${background_pid[$name]}" || status=$?
    unset "background_pid[$name]"
    echo "test.sh: ---- $name, from the background ----"
    cat "$logs/$name.log"
    echo "test.sh: ---- end of $name ----"
    times+=("$(tail -n 1 "$logs/$name.log" | sed 's/^test.sh: //'), $((SECONDS - started)) s waited for")
    if [ "$status" -ne 0 ]; then
        echo "test.sh: FAIL: $name ended with status $status"
        exit 1
    fi
}
# running NAME: it has not ended yet (its last line is the time it took).
running() { [ -n "${background_pid[$1]:-}" ] && ! tail -n 1 "$logs/$1.log" | grep -q ' s (in the background)$'; }

env_started=
cleanup() {
    local status=$?
    if [ ${#background_pid[@]} -gt 0 ]; then
        echo "test.sh: ending what still runs in the background: ${!background_pid[*]}"
        end_process_trees "${background_pid[@]}"
        wait "${background_pid[@]}" 2>/dev/null || true
        local name
        for name in "${!background_pid[@]}"; do
            echo "test.sh: ---- $name, the end of its output ----"
            tail -n 30 "$logs/$name.log"
        done
    fi
    if [ -n "$env_started" ]; then stop_test_env; fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

bookworm=
if grep -qx 'VERSION_CODENAME=bookworm' /etc/os-release; then bookworm=1; fi

if [ -n "$bookworm" ]; then
    # debootstrap first and alone, so that the roots need not wait for the machine's own packages.
    if ! command -v debootstrap >/dev/null; then
        install_debootstrap() {
            local sudo=()
            [ "$(id -u)" -eq 0 ] || sudo=(sudo)
            echo "test.sh: installing debootstrap"
            "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
            "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
                --no-install-recommends debootstrap >/dev/null
        }
        step debootstrap-install install_debootstrap
    fi
    # The Debian 13 root with its packages (setup.sh --packages inside it: the npm step is the machine's
    # own, below), and the bare roots of the install tests with their tools.
    background debian13-root scripts/debian13-root.sh ready
    background install-root-bookworm tests/package/install-test.sh --ready bookworm
    background install-root-trixie tests/package/install-test.sh --ready trixie
fi

step setup ./scripts/setup.sh

# Compiled objects are reused from earlier builds of any checkout on this machine.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
fi
build_default() {
    cmake --preset default -DQORV_WARNINGS_AS_ERRORS=ON >/dev/null
    cmake --build --preset default -j "$jobs"
}
step build build_default

# clang-format and clang-tidy (.clang-format, .clang-tidy) over our own sources, the licence lines, and the
# relative links of the Markdown files.
style() {
    QORV_TIDY_JOBS=$jobs ./scripts/check-style.sh build
    ./scripts/check-spdx.sh
    ./scripts/check-links.sh
}
step style style

source scripts/test-env.sh
start_test_env
env_started=1

step ctest ctest --preset default -j "$jobs"

# The unit tests under the address and undefined-behaviour sanitizers are built in the fuzz build (clang,
# ASan + UBSan on the whole build), which also gives the fuzz targets.
build_sanitized() {
    cmake --preset fuzz -DQORV_WARNINGS_AS_ERRORS=ON >/dev/null
    cmake --build --preset fuzz -j "$jobs" --target qorv_unit_tests qorv_fuzz
}
step build-sanitized build_sanitized
ASAN_OPTIONS=detect_leaks=1 step ctest-sanitized ctest --preset fuzz -j "$jobs"

# The Debian package: built, unpacked into a scratch root and started from there on books, under the
# private X server; then lintian, desktop-file-validate and appstreamcli validate.
step package ./scripts/package.sh
step package-test tests/package/package-test.sh

# Each fuzz target for a bounded time on its committed corpus (QORV_FUZZ_SECONDS a target, default 60),
# two at a time on two cores (scripts/fuzz.sh).
fuzzed=
fuzz() {
    step fuzz ./scripts/fuzz.sh "${QORV_FUZZ_SECONDS:-60}"
    fuzzed=1
}

# ---- On Debian 12: the package installed with apt-get in a bare Debian 12 root, showing the demo book; then
# Debian 13 (Qt 6.8): the default build, its unit and end-to-end tests and its package, in a Debian 13 root
# that scripts/debian13-root.sh makes once and then reuses, and its package's install test in a bare
# Debian 13 root. It ends with both releases' test counts.
if [ -n "$bookworm" ]; then
    await install-root-bookworm
    background install-test-bookworm tests/package/install-test.sh bookworm dist/qorv-viewer_*.deb build \
        build/install-test/demo-book.png
    # The fuzz runs fill the time the Debian 13 root still needs, if it does.
    if running debian13-root; then
        echo "test.sh: the Debian 13 root is not ready yet: the fuzz targets first"
        fuzz
    fi
    await debian13-root
    step debian13-mounts-test tests/debian13/mounts-test.sh
    step debian13-build-test ./scripts/debian13-root.sh build
    await install-root-trixie
    background install-test-trixie tests/package/install-test.sh trixie dist/debian13/qorv-viewer_*.deb \
        "${QORV_DEBIAN13_ROOT:-/var/cache/qorv/trixie-root}/var/lib/qorv/build" dist/debian13/demo-book.png
fi
[ -n "$fuzzed" ] || fuzz

if [ -n "$bookworm" ]; then
    await install-test-bookworm
    await install-test-trixie
    ./scripts/debian13-root.sh counts
fi

echo "test.sh: step times (s):"
printf '    %s\n' "${times[@]}"
timed "all $((SECONDS - started_all)) s"
