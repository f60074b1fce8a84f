#!/usr/bin/env bash
# Login time by kind of name, on the real server over a temporary copy of the demo folder
# (scripts/demo-folder.sh), on its own ports 8880/8881 (loopback clients only): wrong-password
# logins one after another on one keep-alive connection, taking turns between an account whose
# stored hash has older parameters (admin, given the 64 MiB hash of sys of the session test
# accounts, so that every check pays for both sets), an account whose hash has the current ones
# (engineer, as in the demo) and a name without an account, ROUNDS (default 60) of each. Prints each kind's median and quartiles, the ratios of the
# medians, the machine and `uptime` before and after.
# Needs: python3, curl, sqlite3.
# Usage: bench/login_timing.sh [build-dir]   (ROUNDS overrides)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${ROUNDS:-60}
api_port=8880  # the server's own ports
download_port=8881
clients=$root/bench/hostile_clients.py

source "$root/bench/lib.sh"
need_tools python3 curl sqlite3
port_free "$api_port"
port_free "$download_port"

folder=$work/server
mkdir -p "$folder"
cp "$build/veskora" "$build/veskora-xdbgen" "$folder/"
"$root/scripts/demo-folder.sh" "$folder" >/dev/null
older=$(grep -o "('sys', '[^']*'" "$root/tests/data/users/sessions.sql" | cut -d"'" -f4)
sqlite3 "$folder/data/WellNameInformation.db" "UPDATE userinfo SET password = '$older' WHERE username = 'admin'"
stored() { sqlite3 "$folder/data/WellNameInformation.db" "SELECT password FROM userinfo WHERE username = '$1'" | cut -d'$' -f2-4; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "uptime before: $(uptime)"
(cd "$folder" && ODBCSYSINI="$build/odbc" exec ./veskora >>"$folder/server.out" 2>&1) &
pids+=($!)
wait_port "$api_port"
echo "login engineer with its password: $(curl -s -m 60 "http://127.0.0.1:$api_port/veskora/login" \
    -d '{"username":"engineer","password":"demo-engineer"}')"
for user in admin engineer; do echo "stored hash of $user: $(stored "$user")"; done
echo "== $rounds wrong-password logins of each, in turn"
timeout $((rounds * 30 + 60)) python3 "$clients" logins --port "$api_port" --names admin,engineer,nobody-here \
    --rounds "$rounds"
echo "uptime after: $(uptime)"
