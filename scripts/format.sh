#!/usr/bin/env bash
# Formats every C++ file of the tree with .clang-format, by clang-format 19 (the default
# clang-format 14 breaks lines around requires clauses).
#   scripts/format.sh          rewrites the files in place
#   scripts/format.sh --check  changes nothing; fails and names each file that is not formatted
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" clang-format-19
mapfile -t files < <(git ls-files '*.cpp' '*.hpp')
if [ "${1:-}" = --check ]; then
    clang-format-19 --dry-run -Werror "${files[@]}"
else
    clang-format-19 -i "${files[@]}"
fi
