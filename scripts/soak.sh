#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Soak: the demo book driven by random clicks and keys through the X server for a while (30 minutes by
# default), the viewer's memory sampled. It ends with the figures: whether the viewer crashed, how many
# clicks and keys it got and how many commands it handled, and for each run of the viewer the resident
# memory of its process tree after its first minute and at its end, with their ratio.
# Not part of the test command; long CPU work, so run it alone and niced on a shared machine.
#
# The book has buttons that close the main window ("function_close") or minimise it: a click on the
# first ends that run of the viewer normally and the soak starts it again (counted, not a failure); a
# minimised window is restored. A viewer that ends with a signal or a failure status is a crash: the
# soak stops there and fails.
#
#   scripts/soak.sh [minutes]      default 30
#   QORV_SOAK_SEED=n ...           the random sequence (default: the time)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
minutes=${1:-30}
seed=${QORV_SOAK_SEED:-$(date +%s)}
viewer=$root/build/QORVViewer
[ -x "$viewer" ] || { echo "soak: build the viewer first (cmake --build --preset default --target QORVViewer qorv_demo_book)" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "soak: needs xdotool (scripts/setup.sh installs it)" >&2; exit 2; }
# Without the player's files the window shows no movie and the clicks reach nothing.
compgen -G "$root/build/ruffle/*.wasm" >/dev/null ||
    { echo "soak: the player's files are missing from build/ruffle (scripts/setup.sh, then build again)" >&2; exit 2; }

# shellcheck source=test-env.sh
source scripts/test-env.sh
start_test_env
work=$(mktemp -d "${TMPDIR:-/tmp}/qorv-soak.XXXXXX")
viewer_pid=
trap 'kill "$viewer_pid" 2>/dev/null; stop_test_env; rm -rf "$work"' EXIT
# Notes, recordings and copies go to a private home, temporary folder and working folder.
export HOME=$work TMPDIR=$work
cd "$work" || exit 1

# Resident memory of the viewer and its web engine processes, in KiB.
tree_rss() {
    local pids
    pids=$(ps -o pid= --ppid "$viewer_pid" 2>/dev/null; echo "$viewer_pid")
    local all=$pids p
    for p in $pids; do all+=" $(ps -o pid= --ppid "$p" 2>/dev/null)"; done
    # shellcheck disable=SC2086
    ps -o rss= -p "$(echo $all | tr ' ' ',')" 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'
}

runs=0
# Starts the viewer and waits for its window; sets viewer_pid, wid, life_start.
start_viewer() {
    runs=$((runs + 1))
    "$viewer" >>"$work/viewer.log" 2>&1 &
    viewer_pid=$!
    wid=
    for _ in $(seq 100); do
        wid=$(xdotool search --pid "$viewer_pid" --onlyvisible 2>/dev/null | head -1)
        [ -n "$wid" ] && break
        sleep 0.2
    done
    [ -n "$wid" ] || { echo "soak: the viewer's window never showed"; exit 1; }
    life_start=$SECONDS
    life_first=
    life_last=
}

lives=()   # one "seconds first-minute-KiB end-KiB" per run of the viewer
end_life() {
    lives+=("$((SECONDS - life_start)) ${life_first:-?} ${life_last:-?}")
}

RANDOM=$seed
start_viewer
keys=(Tab Return Escape space Left Right Up Down a b 1 2 BackSpace)
start=$SECONDS
end=$((start + minutes * 60))
next_sample=$start
actions=0
closes=0
crash=
samples=$work/rss.txt
while [ "$SECONDS" -lt "$end" ]; do
    if ! kill -0 "$viewer_pid" 2>/dev/null; then
        wait "$viewer_pid"
        status=$?
        end_life
        if [ "$status" != 0 ]; then
            crash="ended with status $status after $((SECONDS - start)) s"
            break
        fi
        closes=$((closes + 1))
        start_viewer # closed by the book's own close button
        continue
    fi
    if [ "$SECONDS" -ge "$next_sample" ]; then
        rss=$(tree_rss)
        echo "$((SECONDS - start)) $runs $rss" >>"$samples"
        life_last=$rss
        if [ -z "$life_first" ] && [ $((SECONDS - life_start)) -ge 60 ]; then life_first=$rss; fi
        next_sample=$((next_sample + 10))
    fi
    # A minimised main window gets nothing: it is shown again.
    if [ -z "$(xdotool search --pid "$viewer_pid" --onlyvisible 2>/dev/null | head -1)" ]; then
        xdotool windowmap "$wid" windowactivate "$wid" 2>/dev/null
    fi
    # Whatever window has the focus (the main window, a pop-up, a dialog) gets the event.
    eval "$(xdotool getwindowgeometry --shell "$(xdotool getactivewindow 2>/dev/null || echo "$wid")" 2>/dev/null)"
    case $((RANDOM % 10)) in
    0 | 1 | 2 | 3 | 4 | 5)
        xdotool mousemove --window "${WINDOW:-$wid}" $((RANDOM % ${WIDTH:-800})) $((RANDOM % ${HEIGHT:-600})) click 1 ;;
    6 | 7 | 8) xdotool key "${keys[RANDOM % ${#keys[@]}]}" ;;
    9) xdotool key $([ $((RANDOM % 2)) = 0 ] && echo Return || echo Escape) ;; # answer or cancel a dialog
    esac 2>/dev/null
    actions=$((actions + 1))
    sleep 0.$((RANDOM % 5 + 1))
done
[ -n "$crash" ] || end_life

echo "soak: $minutes min, seed $seed, $actions clicks and keys," \
    "$(grep -c 'COMMAND:' "$work/viewer.log") commands handled"
echo "soak: the viewer ran $runs time(s); the book's close button ended it $closes time(s)"
echo "soak: each run: seconds, resident memory of the process tree after its first minute and at its end (KiB):"
ok=yes
for life in "${lives[@]}"; do
    read -r seconds first last <<<"$life"
    ratio=?
    if [ "$first" != "?" ] && [ "$last" != "?" ]; then
        ratio=$(awk -v a="$first" -v b="$last" 'BEGIN { printf "%+.1f %%", (b - a) * 100 / a }')
        awk -v a="$first" -v b="$last" 'BEGIN { exit !(b > a * 1.10) }' && ok="no (more than 10 % growth)"
    fi
    echo "soak:   $seconds s  $first -> $last  ($ratio)"
done
echo "soak: samples (seconds, run, KiB), one a minute:"
awk 'NR % 6 == 1 { printf "%s/%s %s; ", $1, $2, $3 }' "$samples"
echo
if [ -n "$crash" ]; then
    echo "soak: CRASH: the viewer $crash"
    tail -20 "$work/viewer.log"
    exit 1
fi
echo "soak: no crash; memory within 10 % in every run of a minute or more: $ok"
[ "$ok" = yes ]
