#!/usr/bin/env bash
# Resident memory of the server over many PDF reports in a row: builds the release binary, serves
# the demo folder (scripts/demo-folder.sh, the real report font) with the real start-up and
# serving on loopback, asks for REPORTS reports one after the other (the twelve PDF routes in
# turn, or only those named in ROUTES), checks that each answer names a file, and samples the
# server's VmRSS from /proc/<pid>/status. Prints the samples and the growth after the first 10.
# Needs: sqlite3, curl. Usage: bench/report_memory.sh   (REPORTS, ROUTES, BUILD override)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
reports=${REPORTS:-400}
api_port=${VESK_PORT:-18880}
download_port=${VESK_DOWNLOAD_PORT:-18881}
read -r -a routes <<<"${ROUTES:-get_cmr_pdf get_cmr_pdf_en get_srr_pdf get_srr_pdf_en get_dev_manage_pdf \
get_dev_manage_pdf_en get_tool_warning_pdf get_tool_warning_pdf_en get_nb_pdf get_nb_pdf_en get_well_nb_pdf \
get_well_nb_pdf_en}"

source "$root/bench/lib.sh"
need_tools sqlite3 curl
port_free "$api_port"

"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON >/dev/null
XDBGEN=$build/veskora-xdbgen "$root/scripts/demo-folder.sh" "$work"
cp "$build/bench/vesk_bench_server" "$work/"
(cd "$work" && exec ./vesk_bench_server "$api_port" "$download_port" >/dev/null) &
server_pid=$!
pids+=("$server_pid")
wait_port "$api_port"

rss() { awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$server_pid/status"; }

echo "load: $(uptime)"
echo "after start-up: $(rss) MiB"
failed=0
at10=
for ((i = 1; i <= reports; ++i)); do
    route=${routes[$(((i - 1) % ${#routes[@]}))]}
    answer=$(curl -s -X POST "http://127.0.0.1:$api_port/veskora/$route" \
        -d '{"opuser":"engineer","wellname":"SB5_1","bcode":""}')
    [[ $answer == *'"fileId":"'[0-9]* ]] || { failed=$((failed + 1)); echo "$route: $answer" >&2; }
    ((i == 10)) && at10=$(rss)
    if ((i == 1 || i == 10 || i % 50 == 0 || i == reports)); then echo "after $i reports: $(rss) MiB"; fi
done
end=$(rss)
echo "load: $(uptime)"
echo "routes: ${routes[*]}"
echo "reports without a file: $failed"
[[ -z $at10 ]] || awk -v a="$at10" -v b="$end" -v n="$reports" \
    'BEGIN { printf "VmRSS after 10 reports %.1f MiB, after %d %.1f MiB: growth %.1f MiB\n", a, n, b, b - a }'
