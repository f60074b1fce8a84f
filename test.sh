#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   ./test.sh             normal build in build/
#   ./test.sh --sanitize  address and undefined-behaviour sanitizers, in build-sanitize/
#   ./test.sh --thread    the thread sanitizer over the tests of code that runs on several threads,
#                         in build-thread/
#   ./test.sh --tds       the same tests with the databases on a T-SQL server (backend sqlserver):
#                         the server named by VESK_TDS_SERVER, VESK_TDS_PORT, TDS_USER, TDS_PASSWORD,
#                         or else engines started from ../shared/tds-engine for the length of the run
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
"$root/scripts/install-deps.sh"

dir=build
args=()
tds=
select=()
jobs=${VESK_JOBS:-$(nproc)}
case "${1:-}" in
--sanitize)
    dir=build-sanitize
    args+=(-DVESK_SANITIZE=ON -DVESK_BENCH=OFF)
    export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
    ;;
--thread)
    dir=build-thread
    args+=(-DVESK_THREAD_SANITIZE=ON -DVESK_BENCH=OFF)
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan_suppressions.txt"
    # The listeners and their handler threads, the database pool, the sessions, the battery
    # collector and its queues, the background tasks (the sweeper, the log's rotation, the
    # WebSocket producers) and many clients at once; only the executables that hold them are built.
    export VESK_TARGETS="test_base test_http test_db test_shared test_app test_users test_batteries test_wells"
    suites=(HandlerThreads HttpServer Listener Serve HttpLimits FileServer SqliteDb Transactions Sessions
        SessionRoutes BackgroundTasks Sweeper LogTest BoundedQueue PendingWells CollectorLoop RunCollector
        WsHandshake WsSubscription WsSubscriptionQueue Stress)
    select=(-R "^($(IFS='|'; echo "${suites[*]}"))\.")
    ;;
--tds) tds=1 ;;
esac
# Warnings are errors here as in CI, which also lets CI reuse these objects from the compiler cache.
args+=(-DVESK_WERROR=ON)

"$root/scripts/build.sh" "$dir" "${args[@]}"

if [ -n "$tds" ]; then
    export VESK_TEST_BACKEND=sqlserver
    if [ -n "${VESK_TDS_SERVER:-}" ]; then
        # One server holds the databases of one test at a time (they carry the product's names).
        : "${VESK_TDS_PORT:=1433}" "${TDS_USER:?TDS_USER is required with VESK_TDS_SERVER}" \
            "${TDS_PASSWORD:?TDS_PASSWORD is required with VESK_TDS_SERVER}"
        export VESK_TDS_PORT TDS_USER TDS_PASSWORD
        jobs=1
    else
        engine=${VESK_TDS_ENGINE:-$root/../shared/tds-engine/tds-engine}
        [ -x "$engine" ] || { echo "no T-SQL engine at $engine; set VESK_TDS_SERVER" >&2; exit 1; }
        # One engine per parallel test job: each test process takes one engine for itself.
        ((jobs > 8)) && jobs=8
        export VESK_TDS_SERVER=127.0.0.1 TDS_USER=${TDS_USER:-vesk_test} TDS_PASSWORD=${TDS_PASSWORD:-Vesk-Test-2024}
        engine_dirs=()
        stop_engines() {
            for d in "${engine_dirs[@]}"; do
                "$engine" stop "$d" >/dev/null 2>&1 || true
                rm -rf "$d"
            done
        }
        trap stop_engines EXIT
        free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
        ports=()
        for ((i = 0; i < jobs; i++)); do
            engine_dirs+=("$(mktemp -d)")
            ports+=("$(free_port)")
        done
        started=$(date +%s)
        # The first start alone (it may create the engine's system user), the others side by side.
        "$engine" start "${engine_dirs[0]}" "${ports[0]}" >/dev/null
        pids=()
        for ((i = 1; i < jobs; i++)); do
            "$engine" start "${engine_dirs[$i]}" "${ports[$i]}" >/dev/null &
            pids+=($!)
        done
        for p in "${pids[@]}"; do wait "$p"; done
        echo "T-SQL engines on ports ${ports[*]} (started in $(($(date +%s) - started)) s)"
        VESK_TDS_PORT=$(IFS=,; echo "${ports[*]}")
        export VESK_TDS_PORT VESK_TDS_LOCK_DIR=${engine_dirs[0]}
    fi
fi

cd "$dir"
ctest --output-on-failure -j "$jobs" --timeout 300 "${select[@]}"
