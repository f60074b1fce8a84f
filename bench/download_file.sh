#!/usr/bin/env bash
# Resident memory of the server while `download_file` hands out a large uploaded file: the file is
# streamed in chunks, so the server's peak memory must grow by far less than the file.
# Run by hand after a build:
#   bench/download_file.sh [build-dir] [megabytes]
# It prepares a temporary folder as the server's folder (SQLite backend), registers one file of
# the given size (default 64 MB) in UPLOADFILES, starts vesk_bench_server on loopback ports
# ($PORT, default 18890, and the next one), downloads the file once through each port and prints
# the server's peak resident memory (VmHWM) before and after, with the growth against the file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
mb=${2:-64}
port=${PORT:-18890}
source "$root/bench/lib.sh"
need_tools sqlite3 curl
export ODBCSYSINI=$build/odbc

dir=$work/server
mkdir -p "$dir/conf" "$dir/authfile" "$dir/data" "$dir/logs" "$dir/uploads"
cat > "$dir/conf/app.conf" <<CONF
[prod]
backend = sqlite
datadir = data
database = WellNameInformation
CONF
"$build/veskora-xdbgen" "$dir/ipregion.xdb" 10.0.0.0 10.255.255.255 "内网|0|0|内网IP|内网IP"
sqlite3 "$dir/data/WellNameInformation.db" < "$root/tests/schema/main.sql"
sqlite3 "$dir/data/WellNameInformation.db" \
    "INSERT INTO UPLOADFILES ([6831], [6834], [6835]) VALUES ('BENCH', 'big.bin', 'uploads/big.bin');"
head -c "$((mb * 1024 * 1024))" /dev/urandom > "$dir/uploads/big.bin"

(cd "$dir" && exec "$build/bench/vesk_bench_server" "$port" "$((port + 1))" > "$dir/server.out" 2>&1) &
pids+=($!)
wait_port "$port"
server=${pids[-1]}  # the subshell exec'd the server, so this is its process

kib() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$server/status"; }
before=$(kib VmHWM)
rss_before=$(kib VmRSS)
for p in "$port" "$((port + 1))"; do
    curl -s -o "$work/got.bin" "http://127.0.0.1:$p/veskora/download_file?id=1"
    cmp -s "$work/got.bin" "$dir/uploads/big.bin" || { echo "port $p: the downloaded bytes differ" >&2; exit 1; }
    curl -s -o "$work/got.bin" -d id=1 "http://127.0.0.1:$p/veskora/download_file"
    cmp -s "$work/got.bin" "$dir/uploads/big.bin" || { echo "port $p: the downloaded bytes differ (POST)" >&2; exit 1; }
done
after=$(kib VmHWM)
growth=$((after - before))
echo "file: $mb MiB, four downloads (GET and form POST on both ports)"
echo "server before: VmRSS $((rss_before / 1024)) MiB, VmHWM $((before / 1024)) MiB"
echo "server after:  VmHWM $((after / 1024)) MiB"
awk -v g="$growth" -v f="$((mb * 1024))" 'BEGIN { printf "peak growth: %.1f MiB, %.3f of the file\n", g / 1024, g / f }'
if [ "$growth" -ge $((16 * 1024)) ]; then
    echo "the peak grew by 16 MiB or more" >&2
    exit 1
fi
