#!/usr/bin/env bash
# The database routes on the embedded backend against their floor, side by side in one run:
# - exportWellHistory of the one-million-row well next to the sqlite3 tool writing the same rows as
#   CSV (ratio of the times), with the server's peak memory after the export (a fresh server);
# - getWellHistory page 1 and page 9000 (100 rows) and getWell (page 1 of 20 over 500 online
#   wells), each through the server over HTTP and through SQLite's C API alone (the same SQL on the
#   same files), at 1 and at 64 concurrent clients, both measured by one load tool (vesk_db_load)
#   the same way: rates, medians, p99;
# - getWell on 64 wrk connections for SOAK seconds (default 60), every answer checked complete, and
#   the server still serving afterwards.
# Needs: wrk, sqlite3, curl. Usage: bench/db_routes.sh  (DURATION, HEAVY_DURATION, SOAK, BUILD, DATA)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
duration=${DURATION:-10}
heavy_duration=${HEAVY_DURATION:-30}
soak=${SOAK:-60}
api_port=${VESK_PORT:-18880}
download_port=${VESK_DOWNLOAD_PORT:-18881}

source "$root/bench/lib.sh"
need_tools wrk sqlite3 curl

"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON >/dev/null
if [[ -n ${DATA:-} ]]; then cp -r "$DATA/." "$work/"; else "$root/bench/make_data.sh" "$work"; fi
cp "$build/bench/vesk_bench_server" "$work/"
loader=$build/bench/vesk_db_load

server_pid=
start_server() {
    (cd "$work" && exec ./vesk_bench_server "$api_port" "$download_port" >/dev/null) &
    server_pid=$!
    pids+=("$server_pid")
    wait_port "$api_port"
}
stop_server() {
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
}
peak() { awk '/^VmHWM/ {printf "%.0f MiB", $2 / 1024}' "/proc/$server_pid/status"; }

results=()
report() { results+=("$(printf '%-44s %s' "$1" "$2")"); echo "$1: $2" >&2; }

# wrk latency text (e.g. 812.00us, 3.41ms, 1.20s) in milliseconds.
to_ms() { awk -v v="$1" 'BEGIN { n = v + 0; if (v ~ /us$/) n /= 1000; else if (v ~ /ms$/) n += 0; else if (v ~ /s$/) n *= 1000; else if (v ~ /m$/) n *= 60000; printf "%.2f", n }'; }

# wrk with a JSON body on `conns` connections; prints "rate median_ms p99_ms bad errors".
# A response is bad when its status is not 200 or its body lacks `want`.
load() {
    local route=$1 body=$2 want=$3 conns=$4 secs=$5
    cat >"$work/load.lua" <<LUA
wrk.method = "POST"
wrk.body = [[$body]]
wrk.headers["Content-Type"] = "application/json"
bad = 0
local all = {}
setup = function(thread) table.insert(all, thread) end
response = function(status, headers, body)
    if status ~= 200 or not string.find(body, [[$want]], 1, true) then bad = bad + 1 end
end
done = function(summary, latency, requests)
    local total = 0
    for _, t in ipairs(all) do total = total + t:get("bad") end
    io.write("BAD ", total, "\n")
end
LUA
    local out
    out=$(wrk -t"$(( conns < 4 ? conns : 4 ))" -c"$conns" -d"${secs}s" --timeout 120s --latency -s "$work/load.lua" \
        "http://127.0.0.1:$api_port/veskora/$route")
    echo "$out" >&2
    local rate p50 p99 bad errors
    rate=$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")
    p50=$(to_ms "$(awk '$1 == "50%" {print $2}' <<<"$out")")
    p99=$(to_ms "$(awk '$1 == "99%" {print $2}' <<<"$out")")
    bad=$(awk '/^BAD/ {print $2}' <<<"$out")
    errors=$(awk '/Socket errors|Non-2xx/ {print}' <<<"$out" | tr '\n' ' ')
    echo "$rate $p50 $p99 ${bad:-?} ${errors:+($errors)}"
}

# Waits (bounded) until the requests still running after a wrk run have finished.
drain() {
    for _ in $(seq 300); do
        [[ $(awk '/^Threads/ {print $2}' "/proc/$server_pid/status") -le 6 ]] && return 0
        sleep 1
    done
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')" >&2
report "load before" "$(uptime | sed 's/.*load average: //')"

# The export on a fresh server, so that its peak memory is the export's.
start_server
report "server after start-up" "VmHWM $(peak)"
t0=$(date +%s.%N)
answer=$(curl -s -X POST -d '{"opuser":"bench","id":"BIG"}' "http://127.0.0.1:$api_port/veskora/exportWellHistory")
t1=$(date +%s.%N)
sqlite3 -csv "$work/data/BIG.db" "SELECT DISTINCT [4301],[4303],[4304],[4305],[4306],[4307],[4311] FROM DECODETABLE
    ORDER BY [4304] DESC, [4301] DESC, [4303] DESC, [4305] DESC, [4306] DESC, [4307] DESC, [4311] DESC" \
    >"$work/sqlite-export.csv"
t2=$(date +%s.%N)
file=$(sed -n 's/.*"fileId":"\([^"]*\)".*/\1/p' <<<"$answer")
lines=$( [[ -n $file && -f $work/authfile/$file ]] && wc -l <"$work/authfile/$file" || echo 0)
report "exportWellHistory 1M rows" "$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f s", b - a}'), $lines lines, VmHWM $(peak)"
report "sqlite3 -csv same rows" "$(awk -v a="$t1" -v b="$t2" 'BEGIN {printf "%.2f s", b - a}'), $(wc -l <"$work/sqlite-export.csv") lines"
report "ratio export / sqlite3" "$(awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {printf "%.2f", (b - a) / (c - b)}')"
stop_server

start_server
compare() {
    local name=$1 route=$2 body=$3 want=$4 clients=$5 secs=$6
    shift 6
    local r b
    r=$("$loader" http "$api_port" "$route" "$body" "$want" "$clients" "$secs")
    drain
    b=$("$loader" sql "$work/data" "$@" "$clients" "$secs")
    read -r rrate rp50 rp99 rn rbad <<<"$r"
    read -r brate bp50 bp99 bn _ <<<"$b"
    report "$name, $clients clients: route" "$rrate req/s, median $rp50 ms, p99 $rp99 ms, $rn requests, $rbad bad"
    report "$name, $clients clients: C API" "$brate req/s, median $bp50 ms, p99 $bp99 ms, $bn requests"
    report "$name, $clients clients: ratios" "$(awk -v r="$rrate" -v b="$brate" -v m="$rp50" -v p="$rp99" \
        -v bm="$bp50" -v bp="$bp99" 'BEGIN {printf "rate route/C API %.2f; p99/median route %.2f, C API %.2f", r / b, p / m, bp / bm}')"
}
for clients in 1 64; do
    compare "getWellHistory page 1" getWellHistory '{"opuser":"bench","id":"BIG","index":1,"count":100}' \
        '"total":1000000' "$clients" "$heavy_duration" history BIG 1 100
    compare "getWellHistory page 9000" getWellHistory '{"opuser":"bench","id":"BIG","index":9000,"count":100}' \
        '"total":1000000' "$clients" "$heavy_duration" history BIG 9000 100
    compare "getWell (500 wells)" getWell '{"opuser":"bench","index":1,"count":20}' '"total":500' "$clients" \
        "$duration" getwell 1 20
done

read -r rate p50 p99 bad errors < <(load getWell '{"opuser":"bench","index":1,"count":20}' '"total":500' 64 "$soak")
alive=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$api_port/test" || true)
report "getWell 64 connections ${soak} s" "$rate req/s, p99 $p99 ms, bad answers $bad $errors, server afterwards: HTTP $alive"
report "load after" "$(uptime | sed 's/.*load average: //')"

echo
printf '%s\n' "${results[@]}"
