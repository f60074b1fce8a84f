#!/usr/bin/env bash
# Generates the benchmark data set on the embedded SQLite backend in <folder>/data:
# a register of WELLS wells (default 500, each with a small database), one well "BIG" with
# BIG_ROWS decoded rows (default 1,000,000) and ACCOUNTS accounts (default 10,000) whose
# password is "pw-vis". Also writes <folder>/conf/app.conf and an empty region file.
# Usage: bench/make_data.sh <folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
wells=${WELLS:-500}
big_rows=${BIG_ROWS:-1000000}
accounts=${ACCOUNTS:-10000}
data=$dir/data
mkdir -p "$dir/conf" "$dir/authfile" "$dir/logs" "$data"
rm -f "$data"/*.db "$data"/*.db-wal "$data"/*.db-shm
printf '[prod]\nbackend = sqlite\ndatadir = data\ndatabase = WellNameInformation\n' >"$dir/conf/app.conf"
: >"$dir/ipregion.xdb"
font=/usr/share/fonts/truetype/arphic/uming.ttc
[[ -f $dir/simsun.ttf || ! -f $font ]] || cp "$font" "$dir/simsun.ttf"

# The hash of "pw-vis" from the session test accounts.
hash=$(grep -o "'vis', '[^']*'" "$root/tests/data/users/sessions.sql" | cut -d"'" -f4)

{
    cat "$root/tests/schema/main.sql"
    cat <<SQL
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $wells)
INSERT INTO WellInformation (WELLNameSource, WELLName)
SELECT CASE x WHEN 1 THEN 'BIG' ELSE printf('W%04d', x) END,
       CASE x WHEN 1 THEN 'BIG' ELSE printf('W%04d', x) END FROM n;
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $accounts)
INSERT INTO userinfo (username, password, role, department, cnt, login_time)
SELECT printf('user%05d', x), '$hash', '项目成员', '维保部', 0, '2024-01-01 00:00:00' FROM n;
SQL
} | sqlite3 "$data/WellNameInformation.db"

# The decoded-measurement columns, added when the well schema does not have them yet.
well_schema() {
    cat "$root/tests/schema/well.sql"
    local have
    have=$({ cat "$root/tests/schema/well.sql"; echo "SELECT group_concat(name, ' ') FROM pragma_table_info('DECODETABLE');"; } |
        sqlite3 :memory:)
    local col type
    for pair in 4301:TEXT 4303:REAL 4304:TEXT 4305:INTEGER 4306:REAL 4307:REAL 4311:INTEGER; do
        col=${pair%%:*}
        type=${pair#*:}
        [[ " $have " == *" $col "* ]] || echo "ALTER TABLE DECODETABLE ADD COLUMN [$col] $type;"
    done
}
# Ten parameters per time, one time a second.
rows() {
    cat <<SQL
BEGIN;
WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < $1 - 1)
INSERT INTO DECODETABLE ([4301], [4303], [4304], [4305], [4306], [4307], [4311])
SELECT '$2', 1000 + (x / 10) * 0.01, strftime('%Y-%m-%d %H:%M:%S', 1700000000 + x / 10, 'unixepoch'),
       (x % 10) + 1, (x % 997) * 0.123456, 0.01, CASE WHEN x % 1000 = 0 THEN 1 ELSE 0 END FROM n;
COMMIT;
SQL
}
{ well_schema; rows 100 SMALL; } | sqlite3 "$data/template.db"
{ well_schema; echo "PRAGMA journal_mode=WAL;"; rows "$big_rows" BIG; } | sqlite3 "$data/BIG.db" >/dev/null
sqlite3 "$data/WellNameInformation.db" "SELECT WELLName FROM WellInformation WHERE WELLName <> 'BIG'" |
    while read -r well; do cp "$data/template.db" "$data/$well.db"; done
rm -f "$data/template.db"
echo "data: $wells wells, $big_rows rows in BIG, $accounts accounts in $data" >&2
