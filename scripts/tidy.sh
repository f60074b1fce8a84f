#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy, warnings as errors) over every source file of src/.
#   scripts/tidy.sh            uses build/ (configured here when it has no compile commands yet)
#   scripts/tidy.sh FILE...    only those files
# clang-tidy 19 is used: it reads the standard library of g++ 12 (std::source_location) where the
# default clang-tidy 14 cannot.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" clang-tidy-19
dir=build
[ -f "$dir/compile_commands.json" ] || VESK_CONFIGURE_ONLY=1 "$root/scripts/build.sh" "$dir" -DVESK_WERROR=ON
if (($#)); then files=("$@"); else mapfile -t files < <(git ls-files 'src/*.cpp'); fi
# libstdc++ 12's stable_sort uses a buffer helper that clang 19 calls deprecated; g++ builds with
# its own deprecation warnings as errors, so this only quiets the system header.
run-clang-tidy-19 -quiet -p "$dir" -j "${VESK_JOBS:-$(nproc)}" -extra-arg=-Wno-deprecated-declarations \
    "${files[@]/#/$root/}"
