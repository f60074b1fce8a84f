#!/usr/bin/env bash
# Soak run: the real server on loopback under 256 keep-alive HTTP connections (wrk, a mix of
# routes) and 50 WebSocket subscriptions for N minutes; compares the server's threads, open files
# and memory (from /proc/<pid>) before and after. The WebSocket part is skipped when /ws is not
# on this build.
# Needs: wrk, sqlite3, python3.
# The load runs in ROUNDS rounds (default 2) of N minutes each; the state after each round is
# printed, so growth shows as a later round ending above the first (a fresh process's "before"
# lacks its pooled connections and the allocator's retained arenas).
# Usage: bench/soak.sh [minutes]   (default 10; BUILD, CONNECTIONS, SUBSCRIPTIONS, ROUNDS override)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
build=${BUILD:-$root/build-release}
connections=${CONNECTIONS:-256}
subscriptions=${SUBSCRIPTIONS:-50}
rounds=${ROUNDS:-2}
api_port=${VESK_PORT:-18980}
download_port=${VESK_DOWNLOAD_PORT:-18981}

source "$root/bench/lib.sh"
need_tools wrk sqlite3 python3 curl
"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON >/dev/null


WELLS=$((subscriptions + 10)) BIG_ROWS=${BIG_ROWS:-10000} ACCOUNTS=1000 "$root/bench/make_data.sh" "$work"
cp "$build/bench/vesk_bench_server" "$work/"
(cd "$work" && ODBCSYSINI="$build/odbc" exec ./vesk_bench_server "$api_port" "$download_port" >/dev/null) &
pids+=($!)
for _ in $(seq 600); do
    curl -s -o /dev/null "http://127.0.0.1:$api_port/test" && break
    sleep 0.05
done
server_pid=$(pgrep -f -n "vesk_bench_server $api_port")

state() {
    curl -s -o /dev/null "http://127.0.0.1:$api_port/test"  # the listener joins ended connections on accept
    local threads rss hwm fds
    threads=$(awk '/^Threads/ {print $2}' "/proc/$server_pid/status")
    rss=$(awk '/^VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$server_pid/status")
    hwm=$(awk '/^VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$server_pid/status")
    fds=$(ls "/proc/$server_pid/fd" | wc -l)
    echo "threads $threads, open files $fds, VmRSS $rss MiB, VmHWM $hwm MiB"
}

cat >"$work/mix.lua" <<'LUA'
local bodies = {
    {"/test", ""},
    {"/veskora/get_page_setting", '{"opuser":"user00001"}'},
    {"/veskora/getWellHistory", '{"opuser":"user00001","id":"W0005","index":2,"count":20}'},
    {"/veskora/getWellHistory", '{"opuser":"user00001","id":"BIG","index":50,"count":100}'},
    {"/veskora/getWellRealData", '{"id":"W0003","count":20}'},
    {"/veskora/exportWellHistory", '{"id":"W0004"}'},
    {"/veskora/refreshUser", '{"username":"user00002","uuid":"x"}'},
}
local i = 0
request = function()
    i = i % #bodies + 1
    return wrk.format("POST", bodies[i][1], {["Content-Type"] = "application/json"}, bodies[i][2])
end
LUA

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
before=$(state)
echo "before: $before"
seconds=$((minutes * 60))
for round in $(seq "$rounds"); do
    ws_code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$api_port/ws")
    if [[ $ws_code == 404 ]]; then
        echo "skip the WebSocket part: /ws is not on this build"
    else
        timeout $((seconds + 60)) python3 "$root/bench/ws_clients.py" "$api_port" "$subscriptions" "$seconds" 'W%04d' &
        ws_pid=$!
    fi
    timeout $((seconds + 60)) wrk -t4 -c"$connections" -d"${seconds}s" --latency -s "$work/mix.lua" \
        "http://127.0.0.1:$api_port" | grep -E 'requests in|Requests/sec|Non-2xx|Socket errors| 99%'
    [[ -z ${ws_pid:-} ]] || wait "$ws_pid" || echo "the WebSocket clients failed"
    # Requests still running when wrk stopped finish first (bounded wait).
    for _ in $(seq 120); do
        [[ $(awk '/^Threads/ {print $2}' "/proc/$server_pid/status") -le $(($(awk '{print $2}' <<<"$before") + 2)) ]] && break
        sleep 1
    done
    echo "after round $round: $(state)"
done
