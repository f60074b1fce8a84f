#!/usr/bin/env bash
# Configures and builds into the given folder:
#   scripts/build.sh <build-dir> [extra cmake args...]
# VESK_TARGETS (space-separated) limits the build to those targets; VESK_JOBS sets the parallel jobs;
# VESK_CONFIGURE_ONLY=1 stops after the configuration (the compile commands are written by then).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
# One compiler cache for every checkout on this machine, CI's fresh clone included: a fixed folder
# (not one that depends on XDG_CACHE_HOME), paths taken relative to the checkout, and room for both
# builds of several checkouts.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
export CCACHE_DIR="${CCACHE_DIR:-${HOME:-$(cd ~ && pwd)}/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"
jobs=${VESK_JOBS:-$(nproc)}
# New build folders use Ninja (finer-grained scheduling than make); existing ones keep their generator.
generator=()
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
[ -z "${VESK_CONFIGURE_ONLY:-}" ] || exit 0
targets=()
for t in ${VESK_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$jobs" "${targets[@]}"
