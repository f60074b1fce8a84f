#!/usr/bin/env bash
# The benchmark run: builds a release binary, generates the large data set (bench/make_data.sh),
# starts the real server on loopback and measures with wrk: /test next to nginx serving a static
# file, a register view, a deep history page, the history export next to the sqlite3 tool, and
# login. Prints throughput, p99 latency and the server's peak memory (VmHWM) after each step, and
# each comparison as a ratio from this one run. Routes that answer 404 are skipped.
# Heavy pages run on fewer connections (HEAVY_CONNECTIONS, default 4).
# Needs: wrk and nginx (apt-get install wrk nginx-light), sqlite3.
# Usage: bench/run.sh   (DURATION, THREADS, CONNECTIONS, HEAVY_CONNECTIONS, LOGIN_CONNECTIONS,
#   BUILD, DATA override)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
duration=${DURATION:-10s}
threads=${THREADS:-4}
connections=${CONNECTIONS:-64}
login_connections=${LOGIN_CONNECTIONS:-8}
heavy_connections=${HEAVY_CONNECTIONS:-4}
api_port=${VESK_PORT:-18880}
download_port=${VESK_DOWNLOAD_PORT:-18881}
nginx_port=${NGINX_PORT:-18890}

source "$root/bench/lib.sh"
need_tools wrk nginx sqlite3 curl

"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON >/dev/null



start=$(date +%s)
if [[ -n ${DATA:-} ]]; then
    cp -r "$DATA/." "$work/"
else
    "$root/bench/make_data.sh" "$work"
fi
echo "data set ready in $(($(date +%s) - start)) s" >&2


cp "$build/bench/vesk_bench_server" "$work/"
(cd "$work" && ODBCSYSINI="$build/odbc" exec ./vesk_bench_server "$api_port" "$download_port" >/dev/null) &
pids+=($!)
wait_port "$api_port"
start_nginx "$nginx_port"
server_pid=$(pgrep -f -n "vesk_bench_server $api_port")

peak() { awk '/^VmHWM/ {printf "%.0f MiB", $2 / 1024}' "/proc/$server_pid/status"; }

# wrk with an optional POST body (a Lua script); prints "rate p99" on stdout, the report on stderr.
load() {
    local url=$1 script=${2:-} conns=${3:-$connections}
    local args=(-t"$(( threads < conns ? threads : conns ))" -c"$conns" -d"$duration" --timeout 60s --latency)
    [[ -z $script ]] || args+=(-s "$script")
    local out
    out=$(wrk "${args[@]}" "$url")
    echo "$out" >&2
    awk '/^Requests\/sec:/ {rate = $2} $1 == "99%" {p99 = $2} END {print rate, p99}' <<<"$out"
}

# Waits (bounded) until requests still running after a wrk run have finished.
drain() {
    for _ in $(seq 300); do
        curl -s -o /dev/null "http://127.0.0.1:$api_port/test"
        [[ $(awk '/^Threads/ {print $2}' "/proc/$server_pid/status") -le 6 ]] && return 0
        sleep 1
    done
}

post_script() {
    local file=$work/$1.lua
    printf 'wrk.method = "POST"\nwrk.body = [[%s]]\nwrk.headers["Content-Type"] = "application/json"\n' "$2" >"$file"
    echo "$file"
}

# True when the route exists on this build (anything but 404).
has_route() {
    local code
    code=$(curl -s -o /dev/null -w '%{http_code}' -X POST -d '{}' "http://127.0.0.1:$api_port/veskora/$1")
    [[ $code != 404 ]] || { echo "skip $1: the route is not on this build" >&2; return 1; }
}

results=()
report() { results+=("$(printf '%-28s %s' "$1" "$2")"); echo "$1: $2" >&2; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')" >&2
echo "load: wrk -t$threads -c$connections -d$duration (keep-alive, loopback)" >&2
report "memory after start-up" "VmHWM $(peak)"

read -r vrate vp99 < <(load "http://127.0.0.1:$api_port/test")
read -r nrate np99 < <(load "http://127.0.0.1:$nginx_port/probe.txt")
report "/test" "$vrate req/s, p99 $vp99, VmHWM $(peak)"
report "nginx static" "$nrate req/s, p99 $np99"
report "ratio /test / nginx" "$(awk -v v="$vrate" -v n="$nrate" 'BEGIN {printf "%.2f", v / n}')"

if has_route getWell; then
    read -r rate p99 < <(load "http://127.0.0.1:$api_port/veskora/getWell" \
        "$(post_script register '{"opuser":"bench","index":1,"count":20}')")
    report "getWell (500 wells)" "$rate req/s, p99 $p99, VmHWM $(peak)"
    drain
fi

if has_route getWellHistory; then
    for index in 1 9000; do
        took=$(curl -s -o /dev/null -w '%{time_total}' -X POST \
            -d '{"opuser":"bench","id":"BIG","index":'"$index"',"count":100}' \
            "http://127.0.0.1:$api_port/veskora/getWellHistory")
        report "getWellHistory page $index alone" "$took s, VmHWM $(peak)"
    done
    read -r rate p99 < <(load "http://127.0.0.1:$api_port/veskora/getWellHistory" \
        "$(post_script history '{"opuser":"bench","id":"BIG","index":9000,"count":100}')" "$heavy_connections")
    report "getWellHistory page 9000 (-c$heavy_connections)" "$rate req/s, p99 $p99, VmHWM $(peak)"
    drain
fi

if has_route exportWellHistory; then
    t0=$(date +%s.%N)
    answer=$(curl -s -X POST -d '{"opuser":"bench","id":"BIG"}' "http://127.0.0.1:$api_port/veskora/exportWellHistory")
    t1=$(date +%s.%N)
    sqlite3 -csv "$work/data/BIG.db" "SELECT DISTINCT [4301],[4303],[4304],[4305],[4306],[4307],[4311] FROM DECODETABLE
        ORDER BY [4304] DESC" >"$work/sqlite-export.csv"
    t2=$(date +%s.%N)
    file=$(sed -n 's/.*"fileId":"\([^"]*\)".*/\1/p' <<<"$answer")
    size=$( [[ -n $file && -f $work/authfile/$file ]] && stat -c %s "$work/authfile/$file" || echo 0)
    report "exportWellHistory 1M rows" "$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.2f s", b - a}'), $size bytes, VmHWM $(peak)"
    report "sqlite3 -csv same rows" "$(awk -v a="$t1" -v b="$t2" 'BEGIN {printf "%.2f s", b - a}'), $(stat -c %s "$work/sqlite-export.csv") bytes"
    report "ratio export / sqlite3" "$(awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {printf "%.2f", (b - a) / (c - b)}')"
fi

cat >"$work/login.lua" <<'LUA'
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
local n = 0
request = function()
    n = n + 1
    local user = string.format("user%05d", math.random(1, 10000))
    return wrk.format(nil, nil, nil, '{"username":"' .. user .. '","password":"pw-vis"}')
end
LUA
read -r rate p99 < <(load "http://127.0.0.1:$api_port/veskora/login" "$work/login.lua" "$login_connections")
report "login (argon2id, -c$login_connections)" "$rate req/s, p99 $p99, VmHWM $(peak)"

echo
printf '%s\n' "${results[@]}"
