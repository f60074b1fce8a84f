#!/usr/bin/env bash
# Loopback load test: wrk against the probe route /test of our HTTP server, then against nginx
# serving a one-byte static file, in the same run; prints both rates and their ratio.
# Needs: wrk and nginx (apt-get install wrk nginx-light) and a build with the bench helpers.
# Usage: bench/http_probe.sh [build-dir]   (DURATION, THREADS, CONNECTIONS, ROUNDS override the load)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
duration=${DURATION:-10s}
threads=${THREADS:-4}
connections=${CONNECTIONS:-64}
rounds=${ROUNDS:-3}
vesk_port=${VESK_PORT:-18880}
nginx_port=${NGINX_PORT:-18890}

source "$root/bench/lib.sh"
need_tools wrk nginx
server_bin=$build/bench/vesk_probe_server
[[ -x $server_bin ]] || { echo "build $server_bin first (scripts/build.sh $build)" >&2; exit 1; }

port_free "$vesk_port"
port_free "$nginx_port"
"${server_cpus[@]}" "$server_bin" 127.0.0.1 "$vesk_port" >/dev/null &
pids+=($!)
wait_port "$vesk_port"
start_nginx "$nginx_port"

run() {
    "${client_cpus[@]}" wrk -t"$threads" -c"$connections" -d"$duration" "$@" >"$work/wrk.out"
    cat "$work/wrk.out" >&2
    awk '/^Requests\/sec:/ {print $2}' "$work/wrk.out"
}
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load before: $(uptime)"
echo "CPUs: ${cpu_split:-shared by both sides}"
echo "load: wrk -t$threads -c$connections -d$duration (loopback), $rounds rounds of: keep-alive on each server, then a new connection per request on each"
: >"$work/keep"
: >"$work/close"
for ((round = 1; round <= rounds; round++)); do
    vesk_keep=$(run "http://127.0.0.1:$vesk_port/test")
    nginx_keep=$(run "http://127.0.0.1:$nginx_port/probe.txt")
    vesk_close=$(run -H "Connection: close" "http://127.0.0.1:$vesk_port/test")
    nginx_close=$(run -H "Connection: close" "http://127.0.0.1:$nginx_port/probe.txt")
    awk -v v="$vesk_keep" -v n="$nginx_keep" 'BEGIN { printf "%.4f\n", v / n }' >>"$work/keep"
    awk -v v="$vesk_close" -v n="$nginx_close" 'BEGIN { printf "%.4f\n", v / n }' >>"$work/close"
    awk -v r="$round" -v vk="$vesk_keep" -v nk="$nginx_keep" -v vc="$vesk_close" -v nc="$nginx_close" 'BEGIN {
        printf "round %d: keep-alive: veskora /test %.0f req/s, nginx static %.0f req/s, ratio %.2f; ", r, vk, nk, vk / nk
        printf "new connection per request: veskora %.0f req/s, nginx %.0f req/s, ratio %.2f\n", vc, nc, vc / nc
    }'
done
echo "load after: $(uptime)"
# The median round of each mode (the machine is shared: single rounds move with its load).
median() { sort -n "$work/$2" | awk -v m="$1" '{ v[NR] = $1 } END { printf "%s: median ratio veskora/nginx over %d rounds: %.2f\n", m, NR, v[int((NR + 1) / 2)] }'; }
median keep-alive keep
median "new connection per request" close
