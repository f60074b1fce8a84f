#!/usr/bin/env bash
# One large well under the battery collector, this build against another (the build before a
# change) in one run, taking turns: a well with RUNS open battery runs (default 120; a code put in
# every 12 hours and never taken out, so every run's window reaches the end of the well's data)
# over STAMPS decoded stamps (default 200,000; 2,400 a day 30 s apart, then a gap of 4 hours with a
# trip down and up in the construction log, which has a row every 30 minutes and goes on ten days
# past the last stamp). For each build and round the script starts the server
# (vesk_bench_server) on a fresh copy of the files and times its start-up pass to the "battery
# collect end" line and the full pass a run change asks for (add_nb_his, from the request to its
# line), with the server's CPU over each and its peak resident memory (VmHWM) after both. It checks
# that both builds store the same runs, and runs the floor: the sqlite3 tool reading the well's
# distinct stamps and its construction log once, in time order.
# Needs: sqlite3, curl. Usage: BASE=<build folder of the other build> bench/battery_well.sh
#   (BUILD, ROUNDS, RUNS, STAMPS override; BUILD and BASE hold bench/vesk_bench_server)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
base=${BASE:?BASE is the build folder of the build to compare with}
rounds=${ROUNDS:-3}
runs=${RUNS:-120}
stamps=${STAMPS:-200000}
api_port=${VESK_PORT:-18930}
download_port=${VESK_DOWNLOAD_PORT:-18931}

source "$root/bench/lib.sh"
need_tools sqlite3 curl
port_free "$api_port"

if [[ -z ${BUILD:-} ]]; then
    "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON >/dev/null
fi
for b in "$build" "$base"; do
    [[ -x $b/bench/vesk_bench_server ]] || { echo "no bench/vesk_bench_server in $b" >&2; exit 1; }
done
tck=$(getconf CLK_TCK)

now() { date +%s.%N; }
cpu_of() { awk -v t="$tck" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }
peak_of() { awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
wait_end() {
    until [[ -f $1 ]] && (($(grep -c '^battery collect end$' "$1" || true) >= $2)); do
        kill -0 "$server_pid" 2>/dev/null || { echo "the server ended" >&2; exit 1; }
        sleep 0.02
    done
}
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }

# The data set, made once and copied for every start.
data=$work/data
mkdir -p "$data"
hash=$(grep -o "('alice', '[^']*'" "$root/tests/data/users/sessions.sql" | cut -d"'" -f4)
day=2400
at() { echo "strftime('%Y-%m-%d %H:%M:%S', strftime('%s', '2024-06-28 00:00:00') + ($1), 'unixepoch')"; }
{
    cat "$root/tests/schema/main.sql"
    cat <<SQL
BEGIN;
INSERT INTO userinfo (username, password, role, department, cnt, login_time)
VALUES ('alice', '$hash', '部门经理', '维保部', 0, '2024-01-01 00:00:00');
INSERT INTO WellInformation (WELLNameSource, WELLName, stats, CreateTableTime, ClOUDACCOUNT, service_type)
VALUES ('BWL', 'bwl', 1, '2024-06-01 00:00:00', 'C1', 1);
WITH RECURSIVE k(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM k WHERE x < $runs - 1)
INSERT INTO BATTERYRECORD ([6700], [6703], [6704], [6705], [6707], [6711])
SELECT 'BWL', $(at "x * 43200"), 'S1', 'I1', printf('BL%03d', x), NULL FROM k;
COMMIT;
SQL
} | sqlite3 "$data/WellNameInformation.db"
# Stamp n: day n / 2400 from 00:10, 30 s apart to 20:09:30; the log every 30 minutes, running in
# at 20:30, 21:30, 22:30 and 23:30 and pulling out at 21:00, 22:00 and 23:00, drilling otherwise.
log_days=$(((stamps + day - 1) / day + 10))
{
    cat "$root/tests/schema/well.sql"
    cat <<SQL
BEGIN;
WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < $stamps - 1)
INSERT INTO DECODETABLE ([4301], [4303], [4304], [4305], [4306], [4307], [4311])
SELECT 'N-1', 1000, $(at "(x / $day) * 86400 + 600 + (x % $day) * 30"), 1, 2.5, 0.5, 0 FROM n;
WITH RECURSIVE h(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM h WHERE x < $log_days * 48 - 1)
INSERT INTO EQUIPMENTRECORDS ([5203], [5213], [5219])
SELECT CASE WHEN x % 48 < 41 THEN '钻进' WHEN x % 2 = 1 THEN '下钻' ELSE '起钻' END, '伽马,上悬挂', $(at "x * 1800")
FROM h;
COMMIT;
SQL
} | sqlite3 "$data/bwl.db"
printf '[prod]\nbackend = sqlite\ndatadir = data\ndatabase = WellNameInformation\n' >"$work/app.conf"

# measure <build>: one start on a fresh copy; prints "start-wall start-cpu change-wall change-cpu peak-MiB"
# and leaves the stored runs in $work/runs-<n>.txt.
starts=0
measure() {
    local dir=$work/run start cpu0
    rm -rf "$dir"
    mkdir -p "$dir/conf" "$dir/authfile" "$dir/logs"
    cp -r "$data" "$dir/data"
    cp "$work/app.conf" "$dir/conf/app.conf"
    : >"$dir/ipregion.xdb"
    cp "$1/bench/vesk_bench_server" "$dir/"
    out=$dir/console.txt
    start=$(now)
    (cd "$dir" && exec "${server_cpus[@]}" ./vesk_bench_server "$api_port" "$download_port" >"$out" 2>&1) &
    server_pid=$!
    pids+=("$server_pid")
    wait_end "$out" 1
    local start_wall start_cpu
    start_wall=$(since "$start")
    start_cpu=$(cpu_of "$server_pid")
    wait_port "$api_port"
    token=$(curl -s "http://127.0.0.1:$api_port/veskora/login" -d '{"username":"alice","password":"pw-alice"}' |
        grep -o '"uuid":"[^"]*"' | cut -d'"' -f4)
    cpu0=$(cpu_of "$server_pid")
    start=$(now)
    answer=$(curl -s "http://127.0.0.1:$api_port/veskora/add_nb_his" \
        -d "{\"opuser\":\"alice\",\"opuser_uuid\":\"$token\",\"wellname\":\"BWL\",\"b_code\":\"U1\",\"uset\":1,\"bt\":\"\",\"et\":\"\"}")
    [[ $answer == '{"r":0}' ]] || { echo "add_nb_his answered $answer" >&2; exit 1; }
    wait_end "$out" 2
    local change_wall change_cpu
    change_wall=$(since "$start")
    change_cpu=$(minus "$(cpu_of "$server_pid")" "$cpu0")
    echo "$start_wall $start_cpu $change_wall $change_cpu $(peak_of "$server_pid")"
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
    starts=$((starts + 1))
    sqlite3 "$dir/data/WellNameInformation.db" \
        "SELECT b_code, bt, et, use_t, b_life FROM analysis_battery_well WHERE op_flag = 0 ORDER BY b_code" \
        >"$work/runs-$starts.txt"
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), ${cpu_split:-no CPU split}"
echo "load before: $(uptime)"
echo "well: $runs open runs, $stamps decoded stamps, $((log_days * 48)) construction-log rows"
printf '%-6s %-6s %16s %16s %16s %16s %10s\n' round build "start-up wall s" "start-up CPU s" "change wall s" \
    "change CPU s" "peak MiB"
for ((r = 1; r <= rounds; ++r)); do
    for which in base this; do
        if [[ $which == base ]]; then b=$base; else b=$build; fi
        measure "$b" >"$work/figures.txt"
        read -r sw sc cw cc peak <"$work/figures.txt"
        printf '%-6s %-6s %16s %16s %16s %16s %10s\n' "$r" "$which" "$sw" "$sc" "$cw" "$cc" "$peak"
    done
done
for ((n = 2; n <= starts; ++n)); do
    cmp -s "$work/runs-1.txt" "$work/runs-$n.txt" || { echo "start $n stored other runs than start 1" >&2; exit 1; }
done
echo "stored runs: $(wc -l <"$work/runs-1.txt"), the same in every start"
TIMEFORMAT='%R %U %S'
floor=$({ time sqlite3 "$data/bwl.db" >/dev/null <<SQL; } 2>&1
SELECT DISTINCT [4304] FROM DECODETABLE WHERE [4304] IS NOT NULL ORDER BY 1;
SELECT [5203], [5219] FROM EQUIPMENTRECORDS ORDER BY [5219], ID;
SQL
)
echo "floor: the well's stamps and log read once by sqlite3: $(echo "$floor" | awk '{ printf "%.3f s wall, %.3f s CPU", $1, $2 + $3 }')"
echo "load after: $(uptime)"
