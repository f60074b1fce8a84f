#!/usr/bin/env bash
# Concurrent deep history pages against the same SQL in as many sqlite3 processes, side by side:
# CLIENTS (default 64) getWellHistory requests for page PAGE (default 9000, 100 rows) of the
# one-million-row well sent at once to a freshly started server, and CLIENTS sqlite3 tool processes
# started at once, each running the route's two statements (the count, then the page, as the route
# runs them) on the same file, with the route's busy timeout (10 s: of 64 processes opening the file
# at once, one may find another rebuilding the index of the write-ahead log). Each batch is timed
# until its last answer; every answer is checked.
# ROUNDS (default 3) rounds one after the other, the server first in odd rounds and the tool first
# in even ones; then TOGETHER (default 1) rounds where both batches start at the same moment, so
# that other work on the machine weighs on both alike (whichever ends first leaves its CPUs to
# the other, which narrows that ratio).
# Prints per batch the wall time, the CPU time (server: its own; tool: all processes together) with
# the CPUs it kept busy on average, the CPUs that other work kept busy meanwhile, and the peak
# memory (server: VmHWM; tool: the largest process); the load average before and after; per round
# the ratios server / tool.
# Needs: sqlite3, curl. Usage: bench/history_concurrent.sh  (CLIENTS, PAGE, ROUNDS, TOGETHER, BUILD, DATA)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
clients=${CLIENTS:-64}
page=${PAGE:-9000}
rounds=${ROUNDS:-3}
together=${TOGETHER:-1}
api_port=${VESK_PORT:-18880}
download_port=${VESK_DOWNLOAD_PORT:-18881}

source "$root/bench/lib.sh"
need_tools sqlite3 curl
port_free "$api_port"
port_free "$download_port"

"$root/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON >/dev/null
if [[ -n ${DATA:-} ]]; then cp -r "$DATA/." "$work/"; else "$root/bench/make_data.sh" "$work"; fi
cp "$build/bench/vesk_bench_server" "$work/"
"$build/bench/vesk_db_load" statements "$work/data" history BIG "$page" 100 >"$work/page.sql"
total=$(head -1 "$work/page.sql" | sqlite3 "$work/data/BIG.db")
body="{\"opuser\":\"bench\",\"id\":\"BIG\",\"index\":$page,\"count\":100}"
ticks=$(getconf CLK_TCK)

load_now() { uptime | sed 's/.*load average: //'; }
now() { date +%s.%N; }
# CPU seconds (user + system) of a process and its threads, ended ones included.
cpu_of() { awk -v t="$ticks" '{printf "%.2f", ($14 + $15) / t}' "/proc/$1/stat"; }
# CPU seconds the whole machine has spent busy (user, nice, system, interrupts) since boot.
machine_cpu() { awk -v t="$ticks" '/^cpu / {printf "%.2f", ($2 + $3 + $4 + $7 + $8) / t}' /proc/stat; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", b - a}'; }

server_pid=
start_server() {
    (cd "$work" && exec ./vesk_bench_server "$api_port" "$download_port" >/dev/null) &
    server_pid=$!
    pids+=("$server_pid")
    wait_port "$api_port"
    sleep 2  # start-up's background passes
}
stop_server() {
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null || true
}

# The requests to the running server; prints "seconds cpu-seconds VmHWM-MiB bad-answers".
server_batch() {
    local cpu0 t0 t1 curls=() bad=0
    cpu0=$(cpu_of "$server_pid")
    t0=$(now)
    for i in $(seq "$clients"); do
        curl -s -m 3600 -X POST -H 'Content-Type: application/json' -d "$body" \
            "http://127.0.0.1:$api_port/veskora/getWellHistory" >"$work/answer.$i" &
        curls+=($!)
    done
    wait "${curls[@]}" || true
    t1=$(now)
    for i in $(seq "$clients"); do
        grep -q "\"total\":$total," "$work/answer.$i" &&
            [[ $(grep -o '"paraname"' "$work/answer.$i" | wc -l) == 100 ]] || bad=$((bad + 1))
    done
    echo "$(elapsed "$t0" "$t1") $(elapsed "$cpu0" "$(cpu_of "$server_pid")")" \
        "$(awk '/^VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$server_pid/status") $bad"
}

# The sqlite3 processes; prints "seconds cpu-seconds largest-MiB bad-outputs".
tool_batch() {
    local t0 t1 procs=() bad=0
    rm -f "$work"/tool-time.*
    t0=$(now)
    for i in $(seq "$clients"); do
        /usr/bin/time -f '%U %S %M' -o "$work/tool-time.$i" sqlite3 -cmd '.timeout 10000' "$work/data/BIG.db" \
            <"$work/page.sql" >"$work/tool.$i" &
        procs+=($!)
    done
    wait "${procs[@]}" || true
    t1=$(now)
    for i in $(seq "$clients"); do
        [[ $(head -1 "$work/tool.$i") == "$total" && $(wc -l <"$work/tool.$i") == 101 ]] || bad=$((bad + 1))
    done
    echo "$(elapsed "$t0" "$t1") $(cat "$work"/tool-time.* | awk '{s += $1 + $2} END {printf "%.2f", s}')" \
        "$(cat "$work"/tool-time.* | awk '$3 > m {m = $3} END {printf "%.0f", m / 1024}') $bad"
}

busy() { awk -v c="$1" -v s="$2" 'BEGIN {printf "%.2f", c / s}'; }
results=()
report() { results+=("$*"); echo "$*" >&2; }
# report_batch NAME "seconds cpu peak bad" OTHERS-CPU-SECONDS LOAD-BEFORE
report_batch() {
    local s cpu peak bad
    read -r s cpu peak bad <<<"$2"
    report "$1: $s s, CPU $cpu s ($(busy "$cpu" "$s") CPUs), other work $(busy "$3" "$s") CPUs," \
        "peak $peak MiB, $bad bad; load $4 -> $(load_now)"
}
ratio_line() {
    local a b
    read -r -a a <<<"$2"
    read -r -a b <<<"$3"
    report "$1 ratios server / sqlite3: time $(busy "${a[0]}" "${b[0]}"), CPU $(busy "${a[1]}" "${b[1]}")"
    ratios+=("$(busy "${a[0]}" "${b[0]}")")
}

report "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//');" \
    "$clients clients, page $page of 100 rows over $total rows"
ratios=()
for round in $(seq "$rounds"); do
    order=(server tool)
    ((round % 2)) || order=(tool server)
    for side in "${order[@]}"; do
        [[ $side == server ]] && start_server
        before=$(load_now)
        m0=$(machine_cpu)
        out=$("${side}_batch")
        read -r _ cpu _ <<<"$out"
        others=$(awk -v a="$m0" -v b="$(machine_cpu)" -v c="$cpu" 'BEGIN {printf "%.2f", b - a - c}')
        report_batch "round $round ${side/tool/sqlite3}" "$out" "$others" "$before"
        declare "${side}_out=$out"
        [[ $side == server ]] && stop_server
    done
    ratio_line "round $round" "$server_out" "$tool_out"
done
if ((rounds > 0)); then
    report "median time ratio of the rounds one after the other:" \
        "$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')"
fi
for round in $(seq "$together"); do
    start_server
    before=$(load_now)
    m0=$(machine_cpu)
    server_batch >"$work/server.out" &
    s_pid=$!
    tool_batch >"$work/tool.out" &
    wait "$s_pid" $!
    server_out=$(cat "$work/server.out")
    tool_out=$(cat "$work/tool.out")
    read -r s1 c1 _ <<<"$server_out"
    read -r s2 c2 _ <<<"$tool_out"
    others=$(awk -v a="$m0" -v b="$(machine_cpu)" -v c="$c1" -v d="$c2" 'BEGIN {printf "%.2f", b - a - c - d}')
    # Other work's CPU over the whole window, given to each side by the part of it that side ran.
    share() { awk -v o="$others" -v s="$1" -v a="$s1" -v b="$s2" 'BEGIN {printf "%.2f", o * s / (a > b ? a : b)}'; }
    report_batch "together $round server" "$server_out" "$(share "$s1")" "$before"
    report_batch "together $round sqlite3" "$tool_out" "$(share "$s2")" "$before"
    ratio_line "together $round" "$server_out" "$tool_out"
    stop_server
done

echo
printf '%s\n' "${results[@]}"
