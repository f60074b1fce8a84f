#!/usr/bin/env bash
# Times the CSV history export of a one-million-row well against the sqlite3 command-line tool
# writing the same rows as CSV. Run by hand after a build:
#   bench/export_history.sh [build-dir] [rows]
# It prepares <build-dir>/bench-export as the server's folder (SQLite backend), starts a copy of
# the server there on ports 8880/8881, asks for the export once and stops the server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rows=${2:-1000000}
dir=$build/bench-export
export ODBCSYSINI=$build/odbc

rm -rf "$dir"
mkdir -p "$dir/conf" "$dir/authfile" "$dir/data" "$dir/logs"
cat > "$dir/conf/app.conf" <<CONF
[prod]
backend = sqlite
datadir = data
database = WellNameInformation
CONF
cp "$build/veskora" "$dir/veskora"
cp /usr/share/fonts/truetype/arphic/uming.ttc "$dir/simsun.ttf"
"$build/veskora-xdbgen" "$dir/ipregion.xdb" 10.0.0.0 10.255.255.255 "内网|0|0|内网IP|内网IP"

sqlite3 "$dir/data/WellNameInformation.db" < "$root/tests/schema/main.sql"
sqlite3 "$dir/data/WellNameInformation.db" \
    "INSERT INTO WellInformation (WELLNameSource, WELLName) VALUES ('BENCH', 'bench_well');"
sqlite3 "$dir/data/bench_well.db" < "$root/tests/schema/well.sql"
echo "generating $rows rows ..."
sqlite3 "$dir/data/bench_well.db" <<SQL
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $rows - 1)
INSERT INTO DECODETABLE ([4301],[4303],[4304],[4305],[4306],[4307],[4311])
SELECT 'W-1', 1000 + i * 0.01, strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', '+' || (i / 10) || ' seconds'),
       1 + i % 10, (i % 1000) * 0.137, 0.1, CASE WHEN i % 97 = 0 THEN 1 ELSE 0 END
FROM n;
SQL

ms() { echo $(( $(date +%s%N) / 1000000 )); }

(cd "$dir" && exec ./veskora > "$dir/server.out" 2>&1) &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    curl -s -o /dev/null http://127.0.0.1:8880/test && break
    sleep 0.1
done

t0=$(ms)
answer=$(curl -s -X POST http://127.0.0.1:8880/veskora/exportWellHistory -d '{"id":"BENCH"}')
t1=$(ms)
file=$(echo "$answer" | sed -n 's/.*"fileId":"\([^"]*\)".*/\1/p')
echo "export: $((t1 - t0)) ms at the client, $(grep -o 'exportWellHistory recv req end.*' "$dir/server.out"), $(wc -l < "$dir/authfile/$file") lines, $(stat -c %s "$dir/authfile/$file") bytes"

t0=$(ms)
sqlite3 -csv "$dir/data/bench_well.db" \
    "SELECT DISTINCT [4301],[4303],[4304],[4305],[4306],[4307],[4311] FROM DECODETABLE ORDER BY [4304] DESC" \
    > "$dir/sqlite3.csv"
t1=$(ms)
echo "sqlite3 -csv: $((t1 - t0)) ms, $(wc -l < "$dir/sqlite3.csv") lines, $(stat -c %s "$dir/sqlite3.csv") bytes"
