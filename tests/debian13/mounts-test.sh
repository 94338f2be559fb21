#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian 13 root (scripts/debian13-root.sh) keeps no mounts and no processes once a run is over: when the
# command ends by itself, fails, leaves a process of its own behind, or the run is interrupted by a signal to
# the script or to its whole process group (what Ctrl-C does). A process left in the root would hold the
# run's mount namespace, and with it the root's mounts, alive. The run's status is the command's, or
# 128 + the signal's number.
#
# Needs the root (scripts/debian13-root.sh ready) and root rights.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=${QORV_DEBIAN13_ROOT:-/var/cache/qorv/trixie-root}
marker_inside=/src/build/.mounts-test-started
marker=$root/var/lib/qorv/build/.mounts-test-started
failures=0
# Each run in a process group of its own, as a terminal starts a command, and with SIGINT as a terminal
# leaves it (a shell without job control starts a background command with SIGINT ignored).
set -m
log=$(mktemp)

fail() {
    echo "mounts-test: FAIL: $*"
    failures=$((failures + 1))
}

# What is left of a run: mounts under the root seen by any process, and processes whose root is the root.
leftovers() {
    findmnt -rn -o TARGET | grep "^$root/" | sed 's/^/mount: /'
    grep -ls " $root/" /proc/[0-9]*/mountinfo | cut -d/ -f3 | sed 's/^/a process that sees a mount under the root: /'
    find /proc -mindepth 2 -maxdepth 2 -name root \( -lname "$root" -o -lname "$root/*" \) 2>/dev/null |
        cut -d/ -f3 | sed 's/^/a process in the root: /'
    true
}

# case name | command in the root | how the run is ended | the run's status
cases=(
    "ends|true|itself|0"
    "fails|exit 3|itself|3"
    "leaves a process|setsid sleep 600 </dev/null >/dev/null 2>&1 & exit 0|itself|0"
    "SIGINT to the script|touch $marker_inside; setsid sleep 600 & sleep 600|INT|130"
    "SIGTERM to the script|touch $marker_inside; sleep 600|TERM|143"
    "SIGINT to the process group|touch $marker_inside; sleep 600|group INT|130"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name command ending expected <<<"$entry"
    rm -f "$marker"
    scripts/debian13-root.sh run bash -c "$command" >"$log" 2>&1 &
    pid=$!
    if [ "$ending" != itself ]; then
        deadline=$((SECONDS + 120))
        until [ -e "$marker" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.1; done
        [ -e "$marker" ] || fail "$name: the command did not start"
        case "$ending" in
        INT) kill -INT "$pid" ;;
        TERM) kill -TERM "$pid" ;;
        "group INT") kill -INT -- "-$pid" ;;
        esac
    fi
    wait "$pid"
    status=$?
    # Under the root's lock, so that another run going on is waited for and not taken for this one's leftovers.
    left=$({ flock 8 && leftovers; } 8>"$root.lock")
    if [ "$status" != "$expected" ]; then
        fail "$name: the run ended with $status, not $expected"
        sed 's/^/    /' "$log"
    elif [ -n "$left" ]; then
        fail "$name: left behind:"
        printf '%s\n' "$left" | sed 's/^/    /'
    else
        echo "mounts-test: ok: $name (status $status, nothing left)"
    fi
done
rm -f "$marker" "$log"
echo "mounts-test: $failures failure(s)"
[ "$failures" -eq 0 ]
