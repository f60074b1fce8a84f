#!/usr/bin/env bash
# Slow WebSocket readers: the server's memory while SLOW subscribers each read READ_RATE bytes a
# second and the well stores RATE rows a second; then what FAST subscribers that read at once get
# (rows a second, the time from storing a row to receiving it, the server's CPU). Each step runs on
# a fresh server and data folder, for this checkout's build and, taking turns in the same run, for
# the build of the checkout BEFORE (the build before a change).
# Needs: sqlite3, python3, ss.
# Usage: [BEFORE=<checkout>] bench/ws_slow.sh
# Knobs: SLOW (20), READ_RATE (32768), RATE (1000), SLOW_SECONDS (180), FAST (20), FAST_SECONDS (60),
# ROUNDS (2, the turns of the fast step), VESK_PORT (18990), VESK_DOWNLOAD_PORT (18991).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
slow=${SLOW:-20}
read_rate=${READ_RATE:-32768}
rate=${RATE:-1000}
slow_seconds=${SLOW_SECONDS:-180}
fast=${FAST:-20}
fast_seconds=${FAST_SECONDS:-60}
rounds=${ROUNDS:-2}
api_port=${VESK_PORT:-18990}
download_port=${VESK_DOWNLOAD_PORT:-18991}

source "$root/bench/lib.sh"
need_tools sqlite3 python3 ss
port_free "$api_port"
port_free "$download_port"

# Each checkout's release build, named by its commit.
checkouts=()
[[ -z ${BEFORE:-} ]] || checkouts+=("$(cd "$BEFORE" && pwd)")
checkouts+=("$root")
labels=()
for checkout in "${checkouts[@]}"; do
    "$checkout/scripts/build.sh" "$checkout/build-release" -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF \
        -DVESK_BENCH=ON >/dev/null
    label=$(git -C "$checkout" rev-parse --short HEAD)
    [[ -z $(git -C "$checkout" status --porcelain -- src) ]] || label+="+"
    labels+=("$label")
done

server_pid=
# serve CHECKOUT FOLDER: the checkout's server over a fresh data set (the well W0002 is followed)
# in FOLDER, on the server CPUs; returns once it answers.
serve() {
    mkdir -p "$2"
    WELLS=2 BIG_ROWS=10 ACCOUNTS=1 "$root/bench/make_data.sh" "$2" 2>/dev/null
    cp "$1/build-release/bench/vesk_bench_server" "$2/"
    (cd "$2" && ODBCSYSINI="$1/build-release/odbc" exec "${server_cpus[@]}" ./vesk_bench_server "$api_port" \
        "$download_port" >/dev/null) &
    pids+=($!)
    wait_port "$api_port"
    server_pid=$(pgrep -f -n "vesk_bench_server $api_port")
}
stop() {
    kill "$server_pid"
    while kill -0 "$server_pid" 2>/dev/null; do sleep 0.1; done
}
mib() { awk -v k="$1:" '$1 == k {printf "%.0f", $2 / 1024}' "/proc/$server_pid/status"; }
# The bytes the kernel holds unsent on the server's WebSocket connections.
send_queue() { ss -tnH state established "( sport = :$api_port )" | awk '{s += $2} END {printf "%.1f", s / 1048576}'; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$server_pid/stat"; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')${cpu_split:+; $cpu_split}"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# Slow readers, each build in turn: VmRSS and the kernel's unsent bytes every 10 s.
for i in "${!checkouts[@]}"; do
    label=${labels[$i]}
    serve "${checkouts[$i]}" "$work/slow-$label"
    "${client_cpus[@]}" python3 "$root/bench/store_rows.py" "$work/slow-$label/data/W0002.db" "$rate" \
        $((slow_seconds + 5)) >"$work/slow-$label.store" &
    writer=$!
    "${client_cpus[@]}" python3 "$root/bench/ws_clients.py" "$api_port" "$slow" "$slow_seconds" W0002 \
        --rate "$read_rate" --rows >"$work/slow-$label.clients" &
    clients=$!
    echo "seconds $label:VmRSS(MiB) $label:unsent(MiB)" >"$work/slow-$label.samples"
    for t in $(seq 0 10 "$slow_seconds"); do
        echo "$t $(mib VmRSS) $(send_queue)" >>"$work/slow-$label.samples"
        ((t == slow_seconds)) || sleep 10
    done
    wait "$clients"
    echo "slow readers, $label: $slow readers at $read_rate bytes/s, $rate rows/s stored, ${slow_seconds} s;" \
        "VmHWM $(mib VmHWM) MiB"
    sed 's/^/  /' "$work/slow-$label.clients"
    kill "$writer" 2>/dev/null || true
    stop
done
echo "VmRSS and unsent bytes over time:"
samples=()
for label in "${labels[@]}"; do samples+=("$work/slow-$label.samples"); done
paste -d' ' "${samples[@]}" |
    awk '{printf "%s", $1; for (i = 2; i <= NF; i++) if ((i - 1) % 3 != 0) printf " %s", $i; print ""}' | column -t

# Fast readers, the builds taking turns.
for round in $(seq "$rounds"); do
    for i in "${!checkouts[@]}"; do
        label=${labels[$i]}
        serve "${checkouts[$i]}" "$work/fast-$label-$round"
        "${client_cpus[@]}" python3 "$root/bench/store_rows.py" "$work/fast-$label-$round/data/W0002.db" "$rate" \
            $((fast_seconds + 5)) >/dev/null &
        writer=$!
        before=$(cpu_ticks)
        "${client_cpus[@]}" python3 "$root/bench/ws_clients.py" "$api_port" "$fast" "$fast_seconds" W0002 --rows \
            >"$work/fast.clients"
        used=$(($(cpu_ticks) - before))
        echo "fast readers, round $round, $label: $fast readers, $rate rows/s stored, ${fast_seconds} s;" \
            "server CPU $((used * 10)) ms, VmHWM $(mib VmHWM) MiB"
        sed 's/^/  /' "$work/fast.clients"
        kill "$writer" 2>/dev/null || true
        stop
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
