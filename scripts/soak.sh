#!/usr/bin/env bash
# Soak: the demo book driven by random clicks and keys through the X server for a while (30 minutes by
# default), the viewer's memory sampled. It ends with the figures: whether the viewer lived to the end,
# the resident memory of its process tree after the first minute and at the end, and their ratio.
# Not part of the test command; long CPU work, so run it alone and niced on a shared machine.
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

# shellcheck source=test-env.sh
source scripts/test-env.sh
start_test_env
work=$(mktemp -d "${TMPDIR:-/tmp}/qorv-soak.XXXXXX")
trap 'kill "$viewer_pid" 2>/dev/null; stop_test_env; rm -rf "$work"' EXIT
# Notes, recordings and copies go to a private home, temporary folder and working folder.
export HOME=$work TMPDIR=$work
cd "$work" || exit 1
"$viewer" >"$work/viewer.log" 2>&1 &
viewer_pid=$!

# Resident memory of the viewer and its web engine processes, in KiB.
tree_rss() {
    local pids
    pids=$(ps -o pid= --ppid "$viewer_pid" 2>/dev/null; echo "$viewer_pid")
    local all=$pids p
    for p in $pids; do all+=" $(ps -o pid= --ppid "$p" 2>/dev/null)"; done
    # shellcheck disable=SC2086
    ps -o rss= -p "$(echo $all | tr ' ' ',')" 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'
}

RANDOM=$seed
for _ in $(seq 100); do
    wid=$(xdotool search --pid "$viewer_pid" --onlyvisible 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.2
done
[ -n "${wid:-}" ] || { echo "soak: the viewer's window never showed"; exit 1; }

keys=(Tab Return Escape space Left Right Up Down a b 1 2 BackSpace)
start=$SECONDS
end=$((start + minutes * 60))
next_sample=$start
first_minute=
actions=0
samples=$work/rss.txt
while [ "$SECONDS" -lt "$end" ]; do
    if ! kill -0 "$viewer_pid" 2>/dev/null; then
        break
    fi
    if [ "$SECONDS" -ge "$next_sample" ]; then
        rss=$(tree_rss)
        echo "$((SECONDS - start)) $rss" >>"$samples"
        if [ -z "$first_minute" ] && [ $((SECONDS - start)) -ge 60 ]; then first_minute=$rss; fi
        next_sample=$((next_sample + 10))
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

alive=yes
kill -0 "$viewer_pid" 2>/dev/null || alive="no (exited after $((SECONDS - start)) s)"
last=$(tree_rss)
echo "soak: $minutes min, seed $seed, viewer alive to the end: $alive, $actions clicks and keys"
echo "soak: resident memory of the process tree after the first minute ${first_minute:-?} KiB, at the end $last KiB" \
    "($(awk -v a="${first_minute:-0}" -v b="$last" 'BEGIN { if (a > 0) printf "%+.1f %%", (b - a) * 100 / a; else print "?" }'))"
echo "soak: samples (seconds, KiB) in $samples:"
awk 'NR % 6 == 1' "$samples" | tr '\n' ';'
echo
grep -c 'COMMAND:' "$work/viewer.log" | sed 's/^/soak: commands handled: /'
[ "$alive" = yes ]
