#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with warnings as errors, checks the formatting and runs clang-tidy, then runs the whole
# test suite: unit and end-to-end tests (under a private Xvfb and PulseAudio), the unit tests again under
# the address and undefined-behaviour sanitizers, then a bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

jobs=$(nproc)
# Compiled objects are reused from earlier builds of any checkout on this machine.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=true
fi
cmake --preset default -DQORV_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset default -j "$jobs"

# clang-format and clang-tidy (.clang-format, .clang-tidy) over our own sources.
./scripts/check-style.sh build
./scripts/check-spdx.sh

source scripts/test-env.sh
start_test_env
trap stop_test_env EXIT

ctest --preset default -j "$jobs"

cmake --preset asan -DQORV_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset asan -j "$jobs" --target qorv_unit_tests
ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j "$jobs"

# The Debian package: built, unpacked into a scratch root and started from there on books, under the
# private X server; then lintian, desktop-file-validate and appstreamcli validate.
./scripts/package.sh
tests/package/package-test.sh

# ---- On Debian 12: the package installed with apt-get in a bare Debian 12 root, showing the demo book; then
# Debian 13 (Qt 6.8): the default build, its unit and end-to-end tests and its package, in a Debian 13 root
# that scripts/debian13-root.sh makes once and then reuses. It ends with both releases' test counts.
if grep -qx 'VERSION_CODENAME=bookworm' /etc/os-release; then
    tests/package/install-test.sh bookworm dist/qorv-viewer_*.deb build build/install-test/demo-book.png
    ./scripts/debian13-root.sh test
fi

# Each fuzz target for a bounded time on its committed corpus (QORV_FUZZ_SECONDS a target, default 60).
cmake --preset fuzz -DQORV_WARNINGS_AS_ERRORS=ON >/dev/null
./scripts/fuzz.sh "${QORV_FUZZ_SECONDS:-60}"
