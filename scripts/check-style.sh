#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Style gate: every tracked C++ file is laid out as .clang-format says, and the production sources (not
# tests, benchmarks, fuzz targets, tools or examples) pass the checks of .clang-tidy without a finding.
# Usage: scripts/check-style.sh [build folder, default build]; the folder needs compile_commands.json
# (cmake --preset default writes it). QORV_TIDY_JOBS sets how many clang-tidy run at once (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
jobs=${QORV_TIDY_JOBS:-2}
failed=0

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if clang-format --dry-run -Werror "${files[@]}"; then
    echo "clang-format: ${#files[@]} files, no difference"
else
    echo "clang-format: differences above; clang-format -i fixes them"
    failed=1
fi

if [ ! -f "$build/compile_commands.json" ]; then
    echo "clang-tidy: $build/compile_commands.json is missing; configure the build first" >&2
    exit 1
fi
folders=(app popup widgets commands services book content core player check platform)
mapfile -t sources < <(git ls-files "${folders[@]/%//*.cpp}")
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# One log a file, so that the findings of parallel runs do not interleave.
tidy_one() { clang-tidy -p "$build" --quiet "$1" >"$logs/${1//\//_}.log" 2>&1; }
export -f tidy_one
export build logs
if printf '%s\0' "${sources[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'tidy_one "$1"' _; then
    echo "clang-tidy: ${#sources[@]} files, no finding"
else
    cat "$logs"/*.log | grep -vE '^[0-9]+ .*generated\.$' || true
    findings=$(cat "$logs"/*.log | { grep -E ': (warning|error): ' || true; } | sort -u | wc -l)
    echo "clang-tidy: $findings findings in ${#sources[@]} files"
    failed=1
fi
exit "$failed"
