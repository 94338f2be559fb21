#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Licence gate: every tracked source file of the program (C++, JavaScript, HTML, CMake, shell) names its
# licence in an SPDX line among its first three lines. Files the project does not write (the npm packages,
# generated files) are not tracked and so not checked. Lists the files without one and fails.
set -euo pipefail
cd "$(dirname "$0")/.."

tag='SPDX-License-Identifier: GPL-3.0-or-later'
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.js' '*.mjs' '*.html' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' \
                                  '*.sh' '*.py' | grep -v '^\.ci/' | sort -u)
missing=()
for f in "${files[@]}"; do
    head -n 3 -- "$f" | grep -qF "$tag" || missing+=("$f")
done
if [ ${#missing[@]} -gt 0 ]; then
    printf 'check-spdx: no "%s" line at the top of:\n' "$tag"
    printf '    %s\n' "${missing[@]}"
    exit 1
fi
echo "check-spdx: ${#files[@]} files, each with its SPDX line"
