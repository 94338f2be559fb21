# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the scripts that run commands in a Debian root of their own ($root): ends every process whose
# root directory is that root (TERM, then KILL after 5 s), so that none keeps the root's mounts alive.
end_root_processes() {
    local round pids
    for round in $(seq 60); do
        mapfile -t pids < <(find /proc -mindepth 2 -maxdepth 2 -name root \( -lname "$root" -o -lname "$root/*" \) \
            2>/dev/null | cut -d/ -f3)
        [ ${#pids[@]} -gt 0 ] || return 0
        if [ "$round" -le 50 ]; then kill -TERM "${pids[@]}" 2>/dev/null || true; else kill -KILL "${pids[@]}" 2>/dev/null || true; fi
        sleep 0.1
    done
}
