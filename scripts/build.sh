#!/usr/bin/env bash
# Configures and builds into the given folder:
#   scripts/build.sh <build-dir> [extra cmake args...]
# VESK_TARGETS (space-separated) limits the build to those targets; VESK_JOBS sets the parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
jobs=${VESK_JOBS:-$(nproc)}
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for t in ${VESK_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$jobs" "${targets[@]}"
