#!/usr/bin/env bash
# The battery collector and the battery lists at fleet scale: for each size in SIZES (default
# "1000 10000 100000" change records) generates bench/battery_data.sh's data set (200 wells, as
# many runs as change records over a fifth as many codes: 20,000 at 10^5), starts the real server (vesk_bench_server of the release build) on it and
# times its start-up pass to the "battery collect end" line, then a roll-up pass alone (after a
# rated-life change), the pass a run change asks for (add_nb_his, to its "battery collect end")
# and get_well_nb over all wells. The floors run by the sqlite3 tool on the same
# files in the same run: two GROUP BYs over the change records for the start-up pass, one GROUP BY
# over the runs for the roll-up, one join for get_well_nb. Prints wall and CPU times (CPU of the
# server process over the pass; user + sys of sqlite3) and the ratios.
# Needs: sqlite3, curl. Usage: bench/battery_scale.sh   (SIZES, BUILD, ROUNDS override)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
read -r -a sizes <<<"${SIZES:-1000 10000 100000}"
rounds=${ROUNDS:-3}
api_port=${VESK_PORT:-18920}
download_port=${VESK_DOWNLOAD_PORT:-18921}

source "$root/bench/lib.sh"
need_tools sqlite3 curl
port_free "$api_port"

if [[ -z ${BUILD:-} ]]; then
    "$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON >/dev/null
fi
tck=$(getconf CLK_TCK)

now() { date +%s.%N; }
# CPU seconds (user + system) the process has used so far.
cpu_of() { awk -v t="$tck" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }
# Waits until the server's standard output holds the n-th "battery collect end" line.
wait_end() {
    until [[ -f $1 ]] && (($(grep -c '^battery collect end$' "$1" || true) >= $2)); do
        kill -0 "$server_pid" 2>/dev/null || { echo "the server ended" >&2; exit 1; }
        sleep 0.02
    done
}
# timed_pass <route> <body> <n>: posts the body to the route (it must answer {"r":0}) and waits for
# the n-th "battery collect end" line; sets $wall and $cpu (the server's) from the request to it.
timed_pass() {
    local cpu0 start answer
    cpu0=$(cpu_of "$server_pid")
    start=$(now)
    answer=$(curl -s "http://127.0.0.1:$api_port/veskora/$1" -d "$2")
    [[ $answer == '{"r":0}' ]] || { echo "$1 answered $answer" >&2; exit 1; }
    wait_end "$out" "$3"
    wall=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
    cpu=$(awk -v a="$cpu0" -v b="$(cpu_of "$server_pid")" 'BEGIN { printf "%.3f", b - a }')
}
# Runs SQL (and dot-commands) with the sqlite3 tool and prints "wall cpu" in seconds.
floor() {
    local TIMEFORMAT='%R %U %S'
    { time sqlite3 "$1" <<<"$2" >/dev/null; } 2>&1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Starts the server in $dir and waits for its start-up pass: sets server_pid, pass_wall, pass_cpu.
start_pass() {
    local start
    start=$(now)
    (cd "$dir" && exec "${server_cpus[@]}" ./vesk_bench_server "$api_port" "$download_port" >"$out" 2>&1) &
    server_pid=$!
    pids+=("$server_pid")
    wait_end "$out" 1
    pass_wall=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
    pass_cpu=$(cpu_of "$server_pid")
    wait_port "$api_port"
}
stop_server() {
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
}
# The median wall and CPU time of ROUNDS runs of SQL by the sqlite3 tool.
floor_median() {
    local walls=() cpus=() w c
    for ((r = 0; r < rounds; ++r)); do
        read -r w c < <(floor "$1" "$2")
        walls+=("$w")
        cpus+=("$c")
    done
    echo "$(median "${walls[@]}") $(median "${cpus[@]}")"
}

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), ${cpu_split:-no CPU split}"
echo "load before: $(uptime)"
declare -A pass_cpus
for size in "${sizes[@]}"; do
    dir=$work/$size
    out=$dir/console.txt
    RECORDS=$size CODES=$((size / 5)) "$root/bench/battery_data.sh" "$dir" 2>/dev/null
    cp "$build/bench/vesk_bench_server" "$dir/"
    main=$dir/data/WellNameInformation.db

    start_pass
    fresh_wall=$pass_wall
    fresh_cpu=$pass_cpu
    pass_cpus[$size]=$pass_cpu

    # A rated-life change: one roll-up pass alone.
    token=$(curl -s "http://127.0.0.1:$api_port/veskora/login" -d '{"username":"alice","password":"pw-alice"}' |
        grep -o '"uuid":"[^"]*"' | cut -d'"' -f4)
    timed_pass add_b_life "{\"opuser\":\"alice\",\"opuser_uuid\":\"$token\",\"b_code\":\"BT00001\",\"b_life\":\"250\"}" 2
    rollup_wall=$wall
    rollup_cpu=$cpu

    # A run change: the full pass it asks for, from the request to its "battery collect end".
    timed_pass add_nb_his \
        "{\"opuser\":\"alice\",\"opuser_uuid\":\"$token\",\"wellname\":\"BW000\",\"b_code\":\"BT00000\",\"uset\":1,\"bt\":\"\",\"et\":\"\"}" 3
    change_wall=$wall
    change_cpu=$cpu

    # get_well_nb over all wells, the median of ROUNDS requests.
    nb=()
    for ((r = 0; r < rounds; ++r)); do
        nb+=("$("${client_cpus[@]}" curl -s -o "$dir/nb.json" -w '%{time_total}' \
            "http://127.0.0.1:$api_port/veskora/get_well_nb" -d '{"opuser":"alice","wellname":""}')")
    done
    nb_wall=$(median "${nb[@]}")
    grep -q '"data":\[{"id":0' "$dir/nb.json" || { echo "get_well_nb answered $(head -c 200 "$dir/nb.json")" >&2; exit 1; }
    stop_server

    # The start-up pass again, over the rows the first one stored.
    start_pass
    again_wall=$pass_wall
    again_cpu=$pass_cpu
    stop_server

    read -r gb_wall gb_cpu < <(floor_median "$main" \
        "SELECT [6700], [6707], MIN([6703]) FROM BATTERYRECORD GROUP BY [6700], [6707];
         SELECT [6700], [6711], MAX([6703]) FROM BATTERYRECORD GROUP BY [6700], [6711];")
    read -r sum_wall sum_cpu < <(floor_median "$main" \
        "SELECT b_code, SUM(use_t), MAX(bt) FROM analysis_battery_well WHERE COALESCE(op_flag, 0) <> 2 GROUP BY b_code;")
    # Not part of the floor: what reading each well's database once costs the sqlite3 tool (its
    # distinct stamps and its construction log in time order), which the pass does through its
    # windows on top of the change records.
    wells_sql=$(for db in "$dir"/data/bw*.db; do
        echo ".open $db"
        echo "SELECT DISTINCT [4304] FROM DECODETABLE WHERE [4304] IS NOT NULL ORDER BY 1;"
        echo "SELECT [5203], [5213], [5219] FROM EQUIPMENTRECORDS ORDER BY [5219], ID;"
    done)
    read -r wells_wall wells_cpu < <(floor_median ":memory:" "$wells_sql")
    read -r join_wall _ < <(floor_median "$main" \
        "SELECT c.b_code, a.use_t FROM (SELECT DISTINCT b_code FROM analysis_battery_well
         WHERE COALESCE(op_flag, 0) <> 2) c LEFT JOIN analysis_battery a ON a.battery_code = c.b_code
         ORDER BY c.b_code, a.ID;")

    echo "$size change records: $(sqlite3 "$main" 'SELECT COUNT(*) FROM analysis_battery_well WHERE op_flag = 0') runs stored, $(sqlite3 "$main" 'SELECT COUNT(*) FROM analysis_battery') totals"
    printf '  %-34s %8s s wall %8s s CPU   CPU / floor %s\n' "start-up pass" "$fresh_wall" "$fresh_cpu" \
        "$(ratio "$fresh_cpu" "$gb_cpu")"
    printf '  %-34s %8s s wall %8s s CPU   CPU / floor %s\n' "start-up pass, rows in place" "$again_wall" \
        "$again_cpu" "$(ratio "$again_cpu" "$gb_cpu")"
    printf '  %-34s %8s s wall %8s s CPU\n' "floor: two GROUP BYs (sqlite3)" "$gb_wall" "$gb_cpu"
    printf '  %-34s %8s s wall %8s s CPU   start-up pass CPU / (floor + this) %s\n' \
        "wells' stamps and logs (sqlite3)" "$wells_wall" "$wells_cpu" \
        "$(ratio "$fresh_cpu" "$(awk -v a="$gb_cpu" -v b="$wells_cpu" 'BEGIN { print a + b }')")"
    printf '  %-34s %8s s wall %8s s CPU\n' "run change to its pass's end" "$change_wall" "$change_cpu"
    printf '  %-34s %8s s wall %8s s CPU   CPU / floor %s\n' "roll-up pass alone" "$rollup_wall" "$rollup_cpu" \
        "$(ratio "$rollup_cpu" "$sum_cpu")"
    printf '  %-34s %8s s wall %8s s CPU\n' "floor: one GROUP BY (sqlite3)" "$sum_wall" "$sum_cpu"
    printf '  %-34s %8s s wall                   / floor %s\n' "get_well_nb, all wells" "$nb_wall" \
        "$(ratio "$nb_wall" "$join_wall")"
    printf '  %-34s %8s s wall\n' "floor: one join (sqlite3)" "$join_wall"
    rm -rf "$dir"
done
previous=
for size in "${sizes[@]}"; do
    [[ -z $previous ]] || echo "start-up pass CPU from $previous to $size records: x$(ratio "${pass_cpus[$size]}" "${pass_cpus[$previous]}")"
    previous=$size
done
echo "load after: $(uptime)"
