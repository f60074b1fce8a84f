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
vesk_pids=$!
wait_port "$vesk_port"
start_nginx "$nginx_port"
nginx_pids="${pids[-1]} $(pgrep -P "${pids[-1]}" | tr '\n' ' ')"  # the master and its workers

# CPU time (user + system, clock ticks) of the processes, their threads included.
cpu_ticks() { local t=0 p; for p in $1; do t=$((t + $(awk '{print $14 + $15}' "/proc/$p/stat"))); done; echo "$t"; }

# run PIDS WRK-ARGS...: prints the rate and the servers' CPU microseconds per request.
run() {
    local before after
    before=$(cpu_ticks "$1")
    "${client_cpus[@]}" wrk -t"$threads" -c"$connections" -d"$duration" "${@:2}" >"$work/wrk.out"
    after=$(cpu_ticks "$1")
    cat "$work/wrk.out" >&2
    awk -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" '/^Requests\/sec:/ { rate = $2 }
        /requests in/ { n = $1 } END { printf "%s %.2f\n", rate, ticks * 1e6 / hz / n }' "$work/wrk.out"
}
echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load before: $(uptime)"
echo "CPUs: ${cpu_split:-shared by both sides}"
echo "load: wrk -t$threads -c$connections -d$duration (loopback), $rounds rounds of: keep-alive on each server, then a new connection per request on each"
: >"$work/ratios"
for ((round = 1; round <= rounds; round++)); do
    read -r vk vk_cpu < <(run "$vesk_pids" "http://127.0.0.1:$vesk_port/test")
    read -r nk nk_cpu < <(run "$nginx_pids" "http://127.0.0.1:$nginx_port/probe.txt")
    read -r vc vc_cpu < <(run "$vesk_pids" -H "Connection: close" "http://127.0.0.1:$vesk_port/test")
    read -r nc nc_cpu < <(run "$nginx_pids" -H "Connection: close" "http://127.0.0.1:$nginx_port/probe.txt")
    echo "$vk $nk $vc $nc $vk_cpu $nk_cpu $vc_cpu $nc_cpu" >>"$work/ratios"
    awk -v r="$round" -v vk="$vk" -v nk="$nk" -v vc="$vc" -v nc="$nc" -v a="$vk_cpu" -v b="$nk_cpu" -v c="$vc_cpu" -v d="$nc_cpu" 'BEGIN {
        printf "round %d: keep-alive: veskora /test %.0f req/s (%.2f us CPU each), nginx static %.0f req/s (%.2f us), ratio %.2f (CPU %.2f); ", r, vk, a, nk, b, vk / nk, b / a
        printf "new connection per request: veskora %.0f req/s (%.2f us), nginx %.0f req/s (%.2f us), ratio %.2f (CPU %.2f)\n", vc, c, nc, d, vc / nc, d / c
    }'
done
echo "load after: $(uptime)"
# The median round of each figure (the machine is shared: single rounds move with its load). The
# rate ratio is what the client saw; the CPU ratio (nginx's CPU time per request over the
# listener's) tells the servers' own cost apart from the shared load generator's.
median() {
    awk -v m="$1" "{ print $2 }" "$work/ratios" | sort -n |
        awk -v m="$1" '{ v[NR] = $1 } END { printf "%s: median over %d rounds: %.2f\n", m, NR, v[int((NR + 1) / 2)] }'
}
median "keep-alive, rate ratio veskora/nginx" '$1 / $2'
median "keep-alive, CPU per request nginx/veskora" '$6 / $5'
median "new connection per request, rate ratio veskora/nginx" '$3 / $4'
median "new connection per request, CPU per request nginx/veskora" '$8 / $7'
