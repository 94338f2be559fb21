#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets (preset "fuzz": clang, address and undefined-behaviour sanitizers) and runs
# each for a bounded time on a copy of its committed corpus. One summary line per target; exits non-zero
# when any target crashes, leaks or times out (the findings are kept in build-fuzz/findings/).
#
#   scripts/fuzz.sh [seconds-per-target]        default 60
#   QORV_FUZZ_TARGETS="scrap settings" ...      only these targets (names without "fuzz_")
#   QORV_FUZZ_GROW=1 ...                        add the inputs that found new coverage to fuzz/corpus/
#                                               (a target that failed, or whose merge failed, keeps its
#                                               corpus in build-fuzz/unmerged/<target>/ instead)
#   QORV_FUZZ_RUNS=1000000 scripts/fuzz.sh 7200 a campaign: each target stops after that many executions
#                                               (or the time, whichever comes first)
#   QORV_FUZZ_MALLOC_CONTEXT=30 ...             frames kept of each allocation's stack while fuzzing
#                                               (default 0; each finding is run again with whole stacks)
#   QORV_FUZZ_JOBS=1 ...                        how many targets run at once (default: one per core);
#                                               each runs single-threaded for its own time, and the
#                                               summary lines come in the targets' order
#
# The commands write where a movie tells them to. As root the targets therefore run as "nobody", in a
# folder of their own, so that no input can write over the machine's files.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
targets=(${QORV_FUZZ_TARGETS:-page_variables settings main_dispatch child_dispatch scrap served_files page_messages movie_reader})

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target qorv_fuzz

# The file commands of the targets write on every input: a memory file system keeps them fast.
base=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    base=/dev/shm
fi
work=$(mktemp -d "$base/qorv-fuzz.XXXXXX")
chmod 755 "$work"
# shellcheck source=process-tree.sh
source scripts/process-tree.sh
running=()
# Targets still running when the script is stopped are ended with it.
trap '[ ${#running[@]} -eq 0 ] || { end_process_trees "${running[@]}"; wait; }; rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Numeric ids, so that this does not depend on the user database.
runner=()
owner=
if [ "$(id -u)" = 0 ]; then
    if ! command -v setpriv >/dev/null; then
        echo "fuzz.sh: as root the targets run as nobody, which needs setpriv (util-linux)" >&2
        exit 2
    fi
    owner=65534:65534
    runner=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi

# Stack traces of findings name functions and lines when a symbolizer is there (package llvm).
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
if [ -n "$symbolizer" ]; then
    export ASAN_SYMBOLIZER_PATH=$symbolizer
fi

# Freed memory waits in a quarantine of 16 MB instead of 256 before it is used again: an input of the
# dispatch targets frees 0.4 MB on average and 7.9 MB at most, so a use after free within an input is still
# caught, and the allocator then reuses memory still in the caches (main_dispatch ran 768 inputs a second
# against 670 with 256 MB, three runs of each). Every allocation and release would record its call stack; the
# fuzzing runs keep none (8 % of a dispatch target's time went into storing them), since a finding's own run
# (below) keeps the whole stacks. Leak suppressions need frames to match: give QORV_FUZZ_MALLOC_CONTEXT
# when lsan.supp holds any.
asan_options="detect_leaks=1:abort_on_error=0:allocator_may_return_null=0:quarantine_size_mb=16"
fuzz_malloc_context=${QORV_FUZZ_MALLOC_CONTEXT:-0}

findings=$root/build-fuzz/findings
# One target's run, its summary line and what it found; returns non-zero when it failed.
fuzz_target() {
    local target=$1 failed=0
    binary=$root/build-fuzz/fuzz/fuzz_$target
    corpus=$root/fuzz/corpus/$target
    dir=$work/$target
    mkdir -p "$dir/corpus" "$dir/artifacts" "$dir/tmp"
    if [ -d "$corpus" ]; then
        cp -R "$corpus/." "$dir/corpus/"
    fi
    seeds=$(find "$dir/corpus" -type f | wc -l)
    if [ -n "$owner" ]; then
        chown -R "$owner" "$dir"
    fi

    rc=0
    (cd "$dir/tmp" && HOME="$dir/tmp" TMPDIR="$dir/tmp" \
        ASAN_OPTIONS="$asan_options:malloc_context_size=$fuzz_malloc_context" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0" \
        "${runner[@]}" "$binary" -max_total_time="$seconds" ${QORV_FUZZ_RUNS:+-runs="$QORV_FUZZ_RUNS"} \
        -timeout=10 -rss_limit_mb=4096 \
        -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
        "$dir/corpus" >"$dir/log" 2>&1) || rc=$?

    log=$dir/log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    size=$(find "$dir/corpus" -type f | wc -l)
    artifacts=$(find "$dir/artifacts" -type f | wc -l)
    status=ok
    if [ "$rc" != 0 ] || [ "$artifacts" != 0 ]; then
        status="FAILED (exit $rc, $artifacts finding(s) kept in $findings/$target)"
        failed=1
        mkdir -p "$findings/$target"
        cp "$log" "$findings/$target/log"
        cp -R "$dir/artifacts/." "$findings/$target/" 2>/dev/null || true
        # Each finding again on its own, with whole allocation and release stacks: <finding>.log.
        for artifact in "$dir/artifacts"/*; do
            [ -f "$artifact" ] || continue
            (cd "$dir/tmp" && HOME="$dir/tmp" TMPDIR="$dir/tmp" ASAN_OPTIONS="$asan_options" \
                UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
                LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0" \
                "${runner[@]}" "$binary" -timeout=10 -rss_limit_mb=4096 -detect_leaks=1 "$artifact" \
                >"$findings/$target/$(basename "$artifact").log" 2>&1) || true
        done
    fi
    printf 'fuzz_%-16s %8s runs %6s/s  cov %5s  ft %6s  corpus %4s -> %4s  %s\n' "$target" "${runs:-?}" \
        "${speed:-?}" "${cov:-?}" "${ft:-?}" "$seeds" "$size" "$status"
    if [ "$status" != ok ]; then
        grep -A25 -m1 '^==[0-9]*==ERROR\|runtime error\|ALARM\|out-of-memory\|deadly signal' "$log" || tail -30 "$log"
    fi

    if [ "${QORV_FUZZ_GROW:-0}" = 1 ]; then
        merged=0
        if [ "$status" = ok ]; then
            # Keeps only the inputs that add coverage to the committed corpus.
            mkdir -p "$dir/merged"
            cp -R "$corpus/." "$dir/merged/" 2>/dev/null || true
            [ -z "$owner" ] || chown -R "$owner" "$dir/merged"
            if (cd "$dir/tmp" && TMPDIR="$dir/tmp" "${runner[@]}" "$binary" -merge=1 "$dir/merged" \
                "$dir/corpus" >"$dir/merge.log" 2>&1); then
                mkdir -p "$corpus"
                cp -n "$dir/merged/." "$corpus/" -R
                echo "fuzz_$target: corpus now $(find "$corpus" -type f | wc -l) files"
                merged=1
            else
                failed=1
                mkdir -p "$findings/$target"
                cp "$dir/merge.log" "$findings/$target/merge.log"
                echo "fuzz_$target: the merge failed (log in $findings/$target/merge.log)"
            fi
        fi
        if [ "$merged" = 0 ]; then
            # The work folder goes at the end: what the run found is kept for a merge by hand.
            unmerged=$root/build-fuzz/unmerged/$target
            rm -rf "$unmerged"
            mkdir -p "$unmerged"
            cp -R "$dir/corpus/." "$unmerged/"
            echo "fuzz_$target: corpus not merged, kept in $unmerged ($(find "$unmerged" -type f | wc -l) files)"
        fi
    fi
    return $failed
}

# The targets side by side, QORV_FUZZ_JOBS at a time; each one's report once it and those before it ended.
parallel=${QORV_FUZZ_JOBS:-$(nproc)}
pids=()
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
    # The status file is written only when the run went through without a failure (set -e holds inside).
    { fuzz_target "$target"; echo 0 >"$work/$target.status"; } >"$work/$target.report" 2>&1 &
    pids+=($!)
    running+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    wait "${pids[i]}" || true
    cat "$work/${targets[i]}.report"
    [ -f "$work/${targets[i]}.status" ] || failed=1
done
running=()
exit $failed
