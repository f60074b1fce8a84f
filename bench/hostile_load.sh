#!/usr/bin/env bash
# The real server under hostile load, on a temporary copy of the demo folder (scripts/demo-folder.sh),
# on its own ports 8880/8881 (loopback clients only). Three steps, each on a freshly started server:
# 1. IDLE (default 10,000) keep-alive connections, each after one GET /test, plus SUBSCRIPTIONS
#    (default 100) WebSocket subscriptions: the server's VmRSS before and with all of them open;
#    then the same idle connections against nginx serving a one-byte file (the sum of its
#    processes' VmRSS), and the ratio. The server runs with max_connections = IDLE + SUBSCRIPTIONS
#    + 900 in conf/app.conf, as the default cap (10,000) is below this load.
# 2. LOGINS (default 100) parallel wrong-password logins for STORM seconds (default 10), once for
#    an account whose stored hash has the current parameters (engineer, as in the demo) and once
#    for an account given an older, costlier hash (admin, the 64 MiB hash of sys of the session
#    test accounts, so that every check pays for both sets), while
#    one client calls getWellNames back to back: its p50/p99 during each storm and alone before,
#    and the server's peak resident memory (VmHWM, reset before each storm) .
# 3. BODIES (default 16) parallel requests announcing a 63 MiB body and sending it in full: the
#    status lines, the time to answer and the server's VmRSS sampled every 50 ms.
# Every client is bounded in time; the processes and the folder are removed on exit.
# Needs: wrk, nginx, python3, curl, sqlite3.
# Usage: bench/hostile_load.sh [build-dir]   (IDLE, SUBSCRIPTIONS, LOGINS, STORM, BODIES, NGINX_PORT override)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
idle=${IDLE:-10000}
subscriptions=${SUBSCRIPTIONS:-100}
logins=${LOGINS:-100}
storm=${STORM:-10}
bodies=${BODIES:-16}
nginx_port=${NGINX_PORT:-18995}
api_port=8880  # the server's own ports
download_port=8881
clients=$root/bench/hostile_clients.py

source "$root/bench/lib.sh"
need_tools wrk nginx python3 curl sqlite3

# The server, the clients and nginx each hold one descriptor per connection.
ulimit -n "$(ulimit -Hn)"
if (($(ulimit -n) < idle + subscriptions + 200)); then
    echo "ulimit -n is $(ulimit -n): too low for $idle connections" >&2
    exit 1
fi
for port in "$api_port" "$download_port" "$nginx_port"; do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "port $port is already in use" >&2
        exit 1
    fi
done

folder=$work/server
mkdir -p "$folder"
cp "$build/veskora" "$build/veskora-xdbgen" "$folder/"
"$root/scripts/demo-folder.sh" "$folder" >/dev/null
max_connections=$((idle + subscriptions + 900))
echo "max_connections = $max_connections" >>"$folder/conf/app.conf"
wells=$(sqlite3 "$folder/data/WellNameInformation.db" "SELECT WELLNameSource FROM WellInformation" | paste -sd,)
older=$(grep -o "('sys', '[^']*'" "$root/tests/data/users/sessions.sql" | cut -d"'" -f4)
sqlite3 "$folder/data/WellNameInformation.db" "UPDATE userinfo SET password = '$older' WHERE username = 'admin'"

status_kib() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f MiB", k / 1024}'; }
open_files() { ls "/proc/$server_pid/fd" | wc -l; }
server_state() {
    echo "VmRSS $(mib "$(status_kib "$server_pid" VmRSS)"), VmHWM $(mib "$(status_kib "$server_pid" VmHWM)")," \
        "threads $(status_kib "$server_pid" Threads), open files $(open_files)"
}
# Resets VmHWM to the current resident size.
reset_peak() { echo 5 >"/proc/$server_pid/clear_refs"; }

server_pid=
start_server() {
    (cd "$folder" && ODBCSYSINI="$build/odbc" exec ./veskora >>"$folder/server.out" 2>&1) &
    server_pid=$!
    pids+=("$server_pid")
    wait_port "$api_port"
    curl -s -m 10 -o /dev/null "http://127.0.0.1:$api_port/test"
}
stop_server() {
    kill "$server_pid"
    for _ in $(seq 200); do
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -9 "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}

results=()
report() { results+=("$(printf '%-52s %s' "$1" "$2")"); echo "$1: $2"; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "uptime before: $(uptime)"

# 1. Idle connections and subscriptions, then nginx with the same idle connections.
# hold PORT COUNT PATH WS: opens the connections (bounded: 70 s, within the idle time-out of 75 s),
# measures with MEASURE once they are open, then lets them go.
hold() {
    local port=$1 count=$2 path=$3 ws=$4 measure=$5
    rm -f "$work/ready" "$work/release"
    timeout 90 python3 "$clients" hold --port "$port" --count "$count" --path "$path" --ws "$ws" \
        --wells "$wells" --ready "$work/ready" --release "$work/release" --seconds 70 >"$work/hold.out" &
    local client=$!
    for _ in $(seq 800); do
        [[ -f $work/ready ]] && break
        kill -0 "$client" 2>/dev/null || break
        sleep 0.1
    done
    [[ -f $work/ready ]] || echo "the clients did not get ready" >&2
    sleep 1  # requests in flight settle
    "$measure"
    touch "$work/release"
    wait "$client" || echo "the clients ended with status $?" >&2
    cat "$work/hold.out"
}

echo
echo "== $idle idle keep-alive connections and $subscriptions WebSocket subscriptions (max_connections = $max_connections)"
start_server
idle_before=$(status_kib "$server_pid" VmRSS)
idle_files=$(open_files)
echo "server before: $(server_state)"
measure_server() {
    idle_with=$(status_kib "$server_pid" VmRSS)
    echo "server with the connections open: $(server_state)"
}
hold "$api_port" "$idle" /test "$subscriptions" measure_server
echo "server as the clients closed: $(server_state)"
# Waits (up to 15 s) until the server has closed its side of them.
for i in $(seq 150); do
    (($(open_files) <= idle_files + 10)) && break
    sleep 0.1
done
echo "server $((i / 10)).$((i % 10)) s later: $(server_state)"
stop_server

nginx_worker_connections=$((idle + 1000))
start_nginx "$nginx_port"
nginx_master=${pids[-1]}
nginx_kib() {
    local total=0 pid
    for pid in "$nginx_master" $(pgrep -P "$nginx_master"); do
        total=$((total + $(status_kib "$pid" VmRSS)))
    done
    echo "$total"
}
nginx_before=$(nginx_kib)
echo "nginx before: VmRSS $(mib "$nginx_before") over $(($(pgrep -P "$nginx_master" | wc -l) + 1)) processes"
measure_nginx() {
    nginx_with=$(nginx_kib)
    echo "nginx with the connections open: VmRSS $(mib "$nginx_with")"
}
hold "$nginx_port" "$idle" /probe.txt 0 measure_nginx
kill "$nginx_master"
wait "$nginx_master" 2>/dev/null || true

report "idle: veskora VmRSS before / with $idle + $subscriptions WS" "$(mib "$idle_before") / $(mib "$idle_with")"
report "idle: nginx VmRSS (sum) before / with $idle" "$(mib "$nginx_before") / $(mib "$nginx_with")"
report "idle: ratio veskora / nginx, with the connections" \
    "$(awk -v v="$idle_with" -v n="$nginx_with" 'BEGIN {printf "%.2f", v / n}')"
report "idle: growth per connection, veskora / nginx" "$(awk -v a="$idle_before" -v b="$idle_with" \
    -v c="$nginx_before" -v d="$nginx_with" -v n="$idle" -v w="$subscriptions" \
    'BEGIN {printf "%.1f KiB / %.1f KiB", (b - a) / (n + w), (d - c) / n}')"

# 2. Wrong-password logins while one client asks for the well names.
echo
echo "== $logins parallel wrong-password logins, ${storm} s each, and getWellNames on one connection"
start_server
login_answer=$(curl -s -m 60 "http://127.0.0.1:$api_port/veskora/login" -d '{"username":"engineer","password":"demo-engineer"}')
echo "login engineer with its password: $login_answer"
for user in engineer admin; do
    echo "stored hash of $user: $(sqlite3 "$folder/data/WellNameInformation.db" \
        "SELECT password FROM userinfo WHERE username = '$user'" | cut -d'$' -f2-4)"
done
echo "a wrong password: $(curl -s -m 60 "http://127.0.0.1:$api_port/veskora/login" \
    -d '{"username":"engineer","password":"wrong-password"}')"
cat >"$work/names.lua" <<'LUA'
wrk.method = "POST"
wrk.body = '{"opuser":"admin"}'
wrk.headers["Content-Type"] = "application/json"
LUA
echo "getWellNames: $(curl -s -m 10 "http://127.0.0.1:$api_port/veskora/getWellNames" -d '{"opuser":"admin"}')"
# names SECONDS: getWellNames back to back on one connection; prints "p50 p99 requests".
names() {
    timeout $(($1 + 30)) wrk -t1 -c1 -d"$1s" --timeout 10s --latency -s "$work/names.lua" \
        "http://127.0.0.1:$api_port/veskora/getWellNames" >"$work/names.out"
    awk '$1 == "50%" {p50 = $2} $1 == "99%" {p99 = $2} / requests in / {n = $1} END {print p50, p99, n}' "$work/names.out"
}
read -r alone50 alone99 alone_n < <(names "$storm")
report "getWellNames alone: p50 / p99 ($alone_n requests)" "$alone50 / $alone99"
for user in engineer admin; do
    cat >"$work/storm.lua" <<LUA
wrk.method = "POST"
wrk.body = '{"username":"$user","password":"wrong-password"}'
wrk.headers["Content-Type"] = "application/json"
LUA
    reset_peak
    login_files=$(open_files)
    echo "server before the storm on $user: $(server_state)"
    timeout $((storm + 90)) wrk -t4 -c"$logins" -d"$((storm + 2))s" --timeout 60s -s "$work/storm.lua" \
        "http://127.0.0.1:$api_port/veskora/login" >"$work/storm.out" &
    storm_pid=$!
    sleep 1
    read -r p50 p99 n < <(names "$storm")
    wait "$storm_pid" || echo "wrk (logins) ended with status $?" >&2
    grep -E 'requests in|Requests/sec|Non-2xx|Socket errors' "$work/storm.out" | sed 's/^ */  logins: /'
    hwm=$(status_kib "$server_pid" VmHWM)
    echo "server as the storm on $user ended: $(server_state)"
    # Logins still queued when wrk stopped are verified before the next step (waits up to 120 s).
    for i in $(seq 1200); do
        (($(open_files) <= login_files + 10)) && break
        sleep 0.1
    done
    echo "server $((i / 10)).$((i % 10)) s later: $(server_state)"
    hash=$(sqlite3 "$folder/data/WellNameInformation.db" "SELECT password FROM userinfo WHERE username = '$user'" |
        cut -d'$' -f4)
    report "getWellNames during wrong logins on $user ($hash): p50 / p99 ($n requests)" "$p50 / $p99"
    report "peak VmHWM during wrong logins on $user" "$(mib "$hwm")"
done
stop_server

# 3. Large bodies.
echo
echo "== $bodies parallel requests announcing a 63 MiB body"
start_server
reset_peak
echo "server before: $(server_state)"
timeout 120 python3 "$clients" bodies --port "$api_port" --count "$bodies" --pid "$server_pid" | tee "$work/bodies.out"
echo "server after: $(server_state)"
echo "refusals in the server's log: $(grep -rho 'request body over max_body' "$folder/logs" | wc -l)"
echo "GET /test afterwards: $(curl -s -m 10 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$api_port/test")"
report "bodies: status lines" "$(sed -n 's/^status lines: //p' "$work/bodies.out")"
report "bodies: time to the status line" "$(sed -n 's/^time to the status line: //p' "$work/bodies.out")"
report "bodies: VmRSS" "$(sed -n 's/^VmRSS: //p' "$work/bodies.out")"
report "bodies: VmHWM after (reset before)" "$(mib "$(status_kib "$server_pid" VmHWM)")"
stop_server

echo
echo "uptime after: $(uptime)"
echo
printf '%s\n' "${results[@]}"
