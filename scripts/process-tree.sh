# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run work in the background: ends that work, the way a Ctrl-C ends a command in
# a terminal. A command in the background of a script does not get the terminal's signals (and has SIGINT
# ignored), and a script that is told to stop only acts once its current command has ended.

# The process and all its descendants, one a line, children before their parents.
process_tree() {
    local child
    for child in $(grep -l "^PPid:[[:space:]]*$1\$" /proc/[0-9]*/status 2>/dev/null | cut -d/ -f3); do
        process_tree "$child"
    done
    echo "$1"
}

# SIGTERM to every process of the trees of the given processes at once, as to a process group; the
# scripts among them clean up after themselves on it.
end_process_trees() {
    local pid pids=()
    for pid in "$@"; do
        mapfile -t -O "${#pids[@]}" pids < <(process_tree "$pid")
    done
    [ ${#pids[@]} -eq 0 ] || kill -TERM "${pids[@]}" 2>/dev/null || true
}
