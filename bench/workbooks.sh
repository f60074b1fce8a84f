#!/usr/bin/env bash
# The four large workbook exports (getEsCsv, getWellTypeCsv, get_mt_analysis, getSeriesWarningCsv),
# the build before a change and the build after it side by side in one run. For each size of
# SIZES (rows in each route's tables, made by make_data.sh with WORKBOOK_ROWS), each route and each
# of ROUNDS rounds, both release servers are started fresh in turn and called once: the server's
# peak resident growth during the call (VmHWM reset through /proc/<pid>/clear_refs just before it,
# minus the resident size then) and the call's time as the client sees it. Prints the medians, the
# ratios after / before, and whether the two workbooks hold the same parts (every XML part byte for
# byte, the document properties' time of writing aside).
# Needs: sqlite3, curl, unzip, git. Usage: bench/workbooks.sh
#   SIZES (default "1000 10000 100000"), ROUNDS (3), BEFORE (git revision, default the merge base
#   with main), BUILD (the build after, default build-release), BEFORE_DIR (where BEFORE's tree
#   is unpacked and built, src/ and build/; default a folder in the temporary work folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
sizes=${SIZES:-"1000 10000 100000"}
rounds=${ROUNDS:-3}
before_rev=${BEFORE:-$(git -C "$root" merge-base HEAD main)}
api_port=${VESK_PORT:-18880}
download_port=${VESK_DOWNLOAD_PORT:-18881}
routes=(getEsCsv getWellTypeCsv get_mt_analysis getSeriesWarningCsv)

source "$root/bench/lib.sh"
need_tools sqlite3 curl unzip
port_free "$api_port"
port_free "$download_port"

release=(-DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON)
VESK_TARGETS=vesk_bench_server "$root/scripts/build.sh" "$build" "${release[@]}" >/dev/null
before_dir=${BEFORE_DIR:-$work/before}
rm -rf "$before_dir/src"
mkdir -p "$before_dir/src"
git -C "$root" archive "$before_rev" | tar -x -C "$before_dir/src"
VESK_TARGETS=vesk_bench_server "$before_dir/src/scripts/build.sh" "$before_dir/build" "${release[@]}" >/dev/null
declare -A server=([before]=$before_dir/build/bench/vesk_bench_server [after]=$build/bench/vesk_bench_server)

server_pid=
# start_server BUILD DATA: the build's server over the data set, in a fresh folder of its own.
start_server() {
    local dir=$work/srv-$1
    rm -rf "$dir"
    mkdir -p "$dir/authfile" "$dir/logs"
    cp -r "$2/conf" "$2/ipregion.xdb" "$dir/"
    ln -s "$2/data" "$dir/data"
    cp "${server[$1]}" "$dir/"
    (cd "$dir" && exec ./vesk_bench_server "$api_port" "$download_port" >"$dir/out.txt") &
    server_pid=$!
    pids+=("$server_pid")
    wait_port "$api_port"
    # The battery collector's start-up pass runs once; the call is measured after it.
    for _ in $(seq 600); do
        grep -q "battery collect end" "$dir/out.txt" && return 0
        sleep 0.1
    done
    echo "$1: no battery collect end line" >&2
    exit 1
}
stop_server() {
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
}
status_kib() { awk -v key="$1:" '$1 == key {print $2}' "/proc/$server_pid/status"; }

# measure BUILD ROUTE OUT: one call on a fresh server; prints "growth_kib seconds" and copies the
# workbook to OUT.
measure() {
    echo 5 >"/proc/$server_pid/clear_refs"
    local base t0 t1 answer file
    base=$(status_kib VmHWM)
    t0=$(date +%s.%N)
    answer=$(curl -s -X POST -d '{"opuser":"bench"}' "http://127.0.0.1:$api_port/veskora/$2")
    t1=$(date +%s.%N)
    file=$(sed -n 's/.*"fileId":"\([^"]*\)".*/\1/p' <<<"$answer")
    [[ -n $file && -f $work/srv-$1/authfile/$file ]] || { echo "$1 $2: no workbook ($answer)" >&2; exit 1; }
    cp "$work/srv-$1/authfile/$file" "$3"
    echo "$(($(status_kib VmHWM) - base)) $(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# same_parts A B: "same" when every part but docProps/core.xml is byte for byte the same, else the
# parts that differ.
same_parts() {
    local a=$work/parts-a b=$work/parts-b differ=()
    rm -rf "$a" "$b"
    mkdir -p "$a" "$b"
    unzip -q "$1" -d "$a"
    unzip -q "$2" -d "$b"
    while read -r part; do
        [[ $part == ./docProps/core.xml ]] && continue
        cmp -s "$a/$part" "$b/$part" || differ+=("${part#./}")
    done < <(cd "$a" && find . -type f | sort; cd "$b" && find . -type f | sort)
    ((${#differ[@]})) && echo "differ: $(printf '%s\n' "${differ[@]}" | sort -u | tr '\n' ' ')" || echo same
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), before $(git -C "$root" rev-parse --short "$before_rev"), after $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD || echo ' (with changes)')" >&2
echo "load before: $(uptime | sed 's/.*load average: //')" >&2
results=()
for n in $sizes; do
    data=$work/set-$n
    WELLS=200 BIG_ROWS=10 ACCOUNTS=1 WORKBOOK_ROWS=$n "$root/bench/make_data.sh" "$data"
    cat "$data/data/WellNameInformation.db" >/dev/null  # into the page cache for both builds alike
    for route in "${routes[@]}"; do
        declare -A growth=() secs=() g=() t=()
        for round in $(seq "$rounds"); do
            # Alternate which build goes first.
            order=(before after)
            ((round % 2)) || order=(after before)
            for b in "${order[@]}"; do
                start_server "$b" "$data"
                out=$(measure "$b" "$route" "$work/$b-$route-$n-$round.xlsx")
                read -r kib s <<<"$out"
                stop_server
                growth[$b]+="$kib "
                secs[$b]+="$s "
                echo "$n rows, $route, round $round, $b: +$((kib / 1024)) MiB, $s s" >&2
            done
        done
        for b in before after; do
            g[$b]=$(tr ' ' '\n' <<<"${growth[$b]}" | grep . | median)
            t[$b]=$(tr ' ' '\n' <<<"${secs[$b]}" | grep . | median)
        done
        results+=("$(awk -v n="$n" -v r="$route" -v gb="${g[before]}" -v ga="${g[after]}" -v tb="${t[before]}" \
            -v ta="${t[after]}" -v parts="$(same_parts "$work/before-$route-$n-1.xlsx" "$work/after-$route-$n-1.xlsx")" \
            'BEGIN {printf "| %s | %d | +%.1f MiB, %.2f s | +%.1f MiB, %.2f s | %.3f | %.2f | %s |", r, n, gb / 1024, tb,
                    ga / 1024, ta, (gb > 0 ? ga / gb : 0), ta / tb, parts}')")
        rm -f "$work"/*-"$route"-"$n"-*.xlsx
    done
    rm -rf "$data"
done
echo "load after: $(uptime | sed 's/.*load average: //')" >&2
echo "| route | rows | before: growth, time | after: growth, time | growth after / before | time after / before | parts |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${results[@]}"
