#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   ./test.sh             normal build in build/
#   ./test.sh --sanitize  address and undefined-behaviour sanitizers, in build-sanitize/
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
"$root/scripts/install-deps.sh"

dir=build
args=()
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-sanitize
    args+=(-DVESK_SANITIZE=ON -DVESK_BENCH=OFF)
    export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
fi
# Warnings are errors here as in CI, which also lets CI reuse these objects from the compiler cache.
args+=(-DVESK_WERROR=ON)

"$root/scripts/build.sh" "$dir" "${args[@]}"
cd "$dir"
ctest --output-on-failure -j "${VESK_JOBS:-$(nproc)}" --timeout 300
