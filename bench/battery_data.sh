#!/usr/bin/env bash
# Generates the battery benchmark's data set on the embedded SQLite backend in <folder>/data:
# WELLS wells (default 200), RECORDS battery change records (default 100,000) spread evenly over
# them, each putting in a code the well has not had and taking out the one before, so that every
# record starts a run of its own, over CODES battery codes (default 20,000; one in ten a pack of
# two), and for each well its own database with decoded stamps and a construction log under every
# run (the runs six hours apart; ten stamps per run, nine of them 20 minutes apart and the last
# after a gap of three hours, a trip down and up in the gap).
# Beside the collector's sources: rated lives of one code in three, user runs (a tenth of RECORDS)
# and removal marks of one run in fifty. Writes <folder>/conf/app.conf and an empty region file;
# the account alice ("pw-alice", 部门经理 of 维保部) may change rated lives.
# Usage: bench/battery_data.sh <folder>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
wells=${WELLS:-200}
records=${RECORDS:-100000}
codes=${CODES:-20000}
per_well=$(((records + wells - 1) / wells))
data=$dir/data
mkdir -p "$dir/conf" "$dir/authfile" "$dir/logs" "$data"
rm -f "$data"/*.db "$data"/*.db-wal "$data"/*.db-shm
printf '[prod]\nbackend = sqlite\ndatadir = data\ndatabase = WellNameInformation\n' >"$dir/conf/app.conf"
: >"$dir/ipregion.xdb"

# Record k of well w: at cut-off + 1 day + k x 6 h; code c(w, k) = (100 w + 7 k) mod CODES is new to
# the well for k < CODES; its text is BTnnnnn, or BTnnnnn/BTmmmmm for one code in ten.
base="strftime('%s', '2024-06-28 00:00:00')"
code() { echo "CASE WHEN ($1) % 10 = 9 THEN printf('BT%05d/BT%05d', ($1), (($1) + 1) % $codes) ELSE printf('BT%05d', ($1)) END"; }
at() { echo "strftime('%Y-%m-%d %H:%M:%S', $base + ($1), 'unixepoch')"; }
hash=$(grep -o "('alice', '[^']*'" "$root/tests/data/users/sessions.sql" | cut -d"'" -f4)

{
    cat "$root/tests/schema/main.sql"
    cat <<SQL
BEGIN;
INSERT INTO userinfo (username, password, role, department, cnt, login_time)
VALUES ('alice', '$hash', '部门经理', '维保部', 0, '2024-01-01 00:00:00');
WITH RECURSIVE w(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM w WHERE x < $wells - 1)
INSERT INTO WellInformation (WELLNameSource, WELLName, stats, CreateTableTime, ClOUDACCOUNT, service_type)
SELECT printf('BW%03d', x), printf('bw%03d', x), 1, strftime('%Y-%m-%d %H:%M:%S', 1700000000 + x * 3600, 'unixepoch'),
       printf('C%d', x % 5), x % 2 FROM w;
-- The records arrive in time order, the wells' records interleaved; the first code of each well
-- was also put in ten days before the cut-off, which starts its run.
WITH RECURSIVE w(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM w WHERE x < $wells - 1),
k(y) AS (SELECT 0 UNION ALL SELECT y + 1 FROM k WHERE y < $per_well - 1),
r(w, k) AS (SELECT x, y FROM w, k WHERE y * $wells + x < $records)
INSERT INTO BATTERYRECORD ([6700], [6703], [6704], [6705], [6707], [6711])
SELECT printf('BW%03d', w), t, printf('S%03d', w), printf('I%03d', w), c_in, c_out FROM (
    SELECT w, k, $(at "k * 21600") AS t, $(code "100 * w + 7 * k") AS c_in,
           CASE WHEN k = 0 THEN NULL ELSE $(code "100 * w + 7 * (k - 1)") END AS c_out FROM r
    UNION ALL SELECT x, -1, $(at "-864000"), $(code "100 * x"), NULL FROM w)
ORDER BY k, w;
WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 3 FROM c WHERE x + 3 < $codes)
INSERT INTO battery_life (b_code, b_life) SELECT printf('BT%05d', x), '300' FROM c;
-- User runs beside the collector's, and removal marks of one collector run in fifty.
WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < $records / 10 - 1)
INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag)
SELECT printf('BW%03d', x % $wells), 'S', 'I', $(code "100 * (x % $wells) + 7 * (x / $wells)"),
       $(at "(x / $wells) * 21600 + 3600"), $(at "(x / $wells) * 21600 + 7200"), 1.5, 1 FROM n;
WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 50 FROM n WHERE x + 50 < $records)
INSERT INTO analysis_battery_well (wellname, sid, iid, b_code, bt, et, use_t, op_flag)
SELECT printf('BW%03d', x % $wells), 'S', 'I', $(code "100 * (x % $wells) + 7 * (x / $wells)"),
       $(at "(x / $wells) * 21600"), '', 1, 2 FROM n WHERE x / $wells > 0;
COMMIT;
SQL
} | sqlite3 "$data/WellNameInformation.db"

# One well's database: under run k ten stamps of two rows each, at 0:10 to 2:50 every 20 minutes
# and at 5:50 (a gap of 10800 s), and the construction log running in at 3:00, drilling at 3:30
# and pulling out at 5:00.
{
    cat "$root/tests/schema/well.sql"
    cat <<SQL
BEGIN;
WITH RECURSIVE k(y) AS (SELECT 0 UNION ALL SELECT y + 1 FROM k WHERE y < $per_well - 1),
i(z) AS (SELECT 0 UNION ALL SELECT z + 1 FROM i WHERE z < 9), p(q) AS (SELECT 1 UNION ALL SELECT 2)
INSERT INTO DECODETABLE ([4301], [4303], [4304], [4305], [4306], [4307], [4311])
SELECT 'N-1', 1000, $(at "y * 21600 + CASE WHEN z < 9 THEN 600 + z * 1200 ELSE 21000 END"), q, 2.5, 0.5, 0
FROM k, i, p ORDER BY y, z, q;
WITH RECURSIVE k(y) AS (SELECT 0 UNION ALL SELECT y + 1 FROM k WHERE y < $per_well - 1),
s(o, state) AS (VALUES (10800, '下钻'), (12600, '钻进'), (18000, '起钻'))
INSERT INTO EQUIPMENTRECORDS ([5203], [5213], [5219]) SELECT state, '伽马,上悬挂', $(at "y * 21600 + o")
FROM k, s ORDER BY y, o;
COMMIT;
SQL
} | sqlite3 "$data/template.db"
for ((w = 0; w < wells; ++w)); do cp "$data/template.db" "$data/$(printf 'bw%03d' "$w").db"; done
rm -f "$data/template.db"
echo "data: $wells wells, $records change records over $codes codes in $data" >&2
