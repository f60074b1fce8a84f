#!/usr/bin/env bash
# Logins under load: this build side by side with another (the build before a change), each as
# vesk_bench_server over a fresh copy of the demo folder (scripts/demo-folder.sh of this checkout,
# so both serve the same rows: every account's hash of the current parameters) on free loopback
# ports, with the clients of bench/login_clients.py. Nothing is pinned to CPUs: the hashing cap is
# half the machine's cores, as the server counts them, and a server held to half the CPUs would
# have every one of them hashing.
# 1. Throughput: 64 clients at one address (127.0.0.1) send wrong logins for STORM_SECONDS (default 10).
# 2. Fairness, one address: right logins of admin from 127.0.0.2, 15 one after another, alone and
#    while the 64 clients of step 1 send wrong logins.
# 3. Fairness, 64 addresses: as step 2 with the 64 clients at 127.0.1.1 to 127.0.1.64, one each.
# Steps 1 to 3 run the other build, then this one, REPEAT times (default 2).
# 4. Timing equality, this build: wrong-password logins one after another on one connection,
#    ROUNDS (default 30) of each kind of name in turn: an account with a hash (admin), a visitor
#    with a hash (visitor), a legacy clear-text password (legacy), a stored value that cannot be
#    verified (broken), a name without an account.
# 5. A mix of parameter sets, this build: authadmin's hash replaced by one of the older 64 MiB
#    parameters (sys of the session test accounts); step 1's throughput and step 4 with authadmin.
# Prints the machine and `uptime` before and after.
# Needs: python3, sqlite3; both builds with the target vesk_bench_server.
# Usage: bench/login_load.sh <other-build-dir> [build-dir]   (STORM_SECONDS, REPEAT, ROUNDS override)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
other=$(cd "$1" && pwd)
build=$(cd "${2:-$root/build}" && pwd)
seconds=${STORM_SECONDS:-10}
repeat=${REPEAT:-2}
rounds=${ROUNDS:-30}
clients=$root/bench/login_clients.py
logins=$root/bench/hostile_clients.py

source "$root/bench/lib.sh"
need_tools python3 sqlite3
for b in "$other" "$build"; do
    [ -x "$b/bench/vesk_bench_server" ] || { echo "no $b/bench/vesk_bench_server" >&2; exit 1; }
done

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
older=$(grep -o "('sys', '[^']*'" "$root/tests/data/users/sessions.sql" | cut -d"'" -f4)

# start <build-dir> [mix]: a fresh demo folder and the server of that build on it; sets $port.
server_pid=
start() {
    local folder=$work/server
    rm -rf "$folder"
    mkdir -p "$folder"
    cp "$1/bench/vesk_bench_server" "$folder/"
    XDBGEN="$build/veskora-xdbgen" "$root/scripts/demo-folder.sh" "$folder" >/dev/null
    sqlite3 "$folder/data/WellNameInformation.db" \
        "INSERT INTO userinfo (username, password, role) VALUES ('legacy', 'demo-legacy', '项目成员'),
             ('broken', '\$argon2id\$v=19\$m=19456,t=2,p=1\$broken', '项目成员');"
    if [ "${2:-}" = mix ]; then
        sqlite3 "$folder/data/WellNameInformation.db" "UPDATE userinfo SET password = '$older' WHERE username = 'authadmin'"
    fi
    port=$(free_port)
    local download
    download=$(free_port)
    (cd "$folder" && ODBCSYSINI="$build/odbc" exec ./vesk_bench_server "$port" "$download" \
        >>"$folder/server.out" 2>&1) &
    server_pid=$!
    pids+=("$server_pid")
    wait_port "$port"
}
stop() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "other build: $other ($(git -C "$other/.." log -1 --format=%h 2>/dev/null || echo '?'))"
echo "this build:  $build ($(git -C "$root" log -1 --format=%h))"
echo "uptime before: $(uptime)"
for ((n = 1; n <= repeat; n++)); do
    for b in "$other" "$build"; do
        label=$([ "$b" = "$build" ] && echo this || echo other)
        echo "== round $n, $label build"
        start "$b"
        timeout $((seconds + 400)) python3 "$clients" storm --port "$port" --seconds "$seconds"
        timeout $((seconds + 900)) python3 "$clients" fairness --port "$port" \
            --sources 127.0.0.1
        timeout $((seconds + 900)) python3 "$clients" fairness --port "$port" \
            --sources 127.0.1.1-64
        stop
        echo "uptime: $(uptime)"
    done
done

echo "== timing by kind of name, this build, one parameter set"
start "$build"
timeout $((rounds * 60 + 60)) python3 "$logins" logins --port "$port" \
    --names admin,visitor,legacy,broken,nobody-here --rounds "$rounds"
stop
echo "== a mix of parameter sets (authadmin older, 64 MiB), this build"
start "$build" mix
timeout $((seconds + 400)) python3 "$clients" storm --port "$port" --seconds "$seconds"
timeout $((rounds * 60 + 60)) python3 "$logins" logins --port "$port" \
    --names authadmin,admin,visitor,legacy,broken,nobody-here --rounds "$rounds"
stop
echo "uptime after: $(uptime)"
