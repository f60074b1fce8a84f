#!/usr/bin/env bash
# Loopback load test: wrk against the probe route /test of our HTTP server, then against nginx
# serving a one-byte static file, in the same run; prints both rates and their ratio.
# Needs: wrk and nginx (apt-get install wrk nginx-light) and a build with the bench helpers.
# Usage: bench/http_probe.sh [build-dir]   (DURATION, THREADS, CONNECTIONS override the load)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
duration=${DURATION:-10s}
threads=${THREADS:-4}
connections=${CONNECTIONS:-64}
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
    "${client_cpus[@]}" wrk -t"$threads" -c"$connections" -d"$duration" "$@" | tee /dev/stderr | awk '/^Requests\/sec:/ {print $2}'
}
ratio() {
    awk -v v="$2" -v n="$3" \
        'BEGIN { printf "%s: veskora /test: %.0f req/s; nginx static: %.0f req/s; ratio veskora/nginx: %.2f\n", ARGV[1], v, n, v / n }' "$1"
}
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load before: $(uptime)"
echo "CPUs: ${cpu_split:-shared by both sides}"
echo "load: wrk -t$threads -c$connections -d$duration (loopback), keep-alive, then a new connection per request"
vesk_keep=$(run "http://127.0.0.1:$vesk_port/test")
nginx_keep=$(run "http://127.0.0.1:$nginx_port/probe.txt")
vesk_close=$(run -H "Connection: close" "http://127.0.0.1:$vesk_port/test")
nginx_close=$(run -H "Connection: close" "http://127.0.0.1:$nginx_port/probe.txt")
echo "load after: $(uptime)"
ratio keep-alive "$vesk_keep" "$nginx_keep"
ratio "new connection per request" "$vesk_close" "$nginx_close"
