#!/usr/bin/env bash
# Generates the benchmark data set on the embedded SQLite backend in <folder>/data:
# a register of WELLS wells (default 500, all online, each with a small database), one well "BIG" with
# BIG_ROWS decoded rows (default 1,000,000) and ACCOUNTS accounts (default 10,000) whose
# password is "pw-vis". Also writes <folder>/conf/app.conf and an empty region file.
# WORKBOOK_ROWS (default 0) fills the tables of the four large workbook exports with that many rows
# each (see workbook_rows below).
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
INSERT INTO WellInformation (WELLNameSource, WELLName, stats, CreateTableTime, IPADDR, Operator, service_type)
SELECT CASE x WHEN 1 THEN 'BIG' ELSE printf('W%04d', x) END,
       CASE x WHEN 1 THEN 'BIG' ELSE printf('W%04d', x) END,
       1, strftime('%Y-%m-%d %H:%M:%S', 1700000000 + x * 3600, 'unixepoch'),
       printf('10.0.%d.%d', x / 256, x % 256), '操作员', 1 FROM n;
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
# The tables of getEsCsv, getWellTypeCsv, get_mt_analysis and getSeriesWarningCsv, $1 rows each,
# texts repeating as they do in a fleet (well names, series, instrument names, grades) and unique
# where they are (times, instrument ids, notes). Every well is an engineering-service well; the
# maintenance-state rows lie in the last 600 hours, every instrument twice, all with old firmware.
workbook_rows() {
    cat <<SQL
BEGIN;
UPDATE WellInformation SET es_flag = 1;
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $1),
w(x, well) AS (SELECT x, printf('W%04d', 2 + x % ($wells - 1)) FROM n)
INSERT INTO analysis_result_engineerin_service (wellname, create_time, data, ClOUDACCOUNT)
SELECT well, strftime('%Y-%m-%d %H:%M:%S', 1600000000 + x * 60, 'unixepoch'),
       json_object('Wellname', well, 'Locale', '新疆油田' || (x % 40) || '区块', 'ServiceType', '定向服务',
                   'ClientName', '客户' || (x % 25), 'DrillingCrewName', '井队' || (x % 120),
                   'DrillingCrewCompany', '钻井公司' || (x % 12), 'Welltype', CASE x % 3 WHEN 0 THEN '水平井'
                   WHEN 1 THEN '定向井' ELSE '直井' END, 'OpUser', '工程师' || (x % 60), 'WorkState', '正常',
                   'SpecialNote', '第' || x || '次服务,无异常', 'DesignDepth', printf('%d', 2000 + x % 3000),
                   'WellDeviation', printf('%d.%d', x % 90, x % 10), 'DesignOrientation', printf('%d', x % 360),
                   'LongitudeLatitude', printf('%d.%03d,%d.%03d', 80 + x % 10, x % 1000, 40 + x % 5, x % 997),
                   'GTBTDIP', '0', 'Length_of_horizontal_section', printf('%d', x % 1500), 'Rate', '98.5',
                   'DrillingTimes', printf('%d', 1 + x % 6), 'Instrument_angle_difference', '0',
                   'Angle_difference_of_drilling_tool', '0', 'MudType', '水基', 'MudDensity', 1 + (x % 60) / 100.0,
                   'MudViscosity', 40 + x % 30, 'OutputVolume', 28 + (x % 12) / 2.0, 'Sediment_concentration', 0.3,
                   'Screw_curvature', 1.25, 'LoopTime', (x % 500) / 4.0, 'EntryWellDepth', 100 + x % 2500,
                   'TotalFootage', (x % 20000) / 10.0, 'BHA', '钻头+螺杆+MWD', 'InstrumentCombination', '探管+脉冲器',
                   'MaxPressure', 20 + x % 40, 'MaxTemp', 60 + x % 90),
       'acc' FROM w;
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $1)
INSERT INTO well_type_t (well_name, well_type, if_available, well_create_time)
SELECT printf('T%07d', x), x % 128, 0, strftime('%Y-%m-%d %H:%M:%S', 1600000000 + x * 60, 'unixepoch') FROM n;
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $1)
INSERT INTO mt_analysis_result (series_num, instrument_id, work_time, repair_cnt, save_time, total_worktime,
                                if_available)
SELECT 'S' || (x % 300), printf('I%07d', x), printf('%d', x * 7 % 20000), printf('%d', x % 9),
       strftime('%Y-%m-%d %H:%M:%S', 1600000000 + x * 60, 'unixepoch'), printf('%d', x * 13 % 50000), 0 FROM n;
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $1)
INSERT INTO analysis_result_warning (wellname, series, instrument_id, grade, type, warning_time, special, is_invalid,
                                     dev_name, default_warning_time, ver, lst_ver)
SELECT printf('W%04d', 2 + x % ($wells - 1)), 'S' || (x % 300), printf('I%07d', x), 2 + x % 3, x % 5, x % 5000,
       '高温' || (x % 50) || '小时', 0, CASE x % 7 WHEN 0 THEN '近钻头发射短节' WHEN 1 THEN '近钻头接收短节'
       WHEN 2 THEN '无线通信短节' WHEN 3 THEN '工程参数' WHEN 4 THEN '探管' WHEN 5 THEN '伽马' ELSE '脉冲器' END,
       1000 + (x % 4) * 500, 'v1', 'v2' FROM n;
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < $1)
INSERT INTO analysis_result_mss (wellname, series, instrument_id, saveTime, ver, lastVer, if_available)
SELECT printf('W%04d', 2 + x % ($wells - 1)), 'S' || (x % (($1 + 1) / 2) % 300), printf('I%07d', x % (($1 + 1) / 2)),
       strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', printf('-%d minutes', 10 + x * 36000 / $1)),
       'v1.' || (x % 9), 'v2.0', 0 FROM n;
COMMIT;
SQL
}
if ((${WORKBOOK_ROWS:-0} > 0)); then
    workbook_rows "$WORKBOOK_ROWS" | sqlite3 "$data/WellNameInformation.db"
fi
echo "data: $wells wells, $big_rows rows in BIG, $accounts accounts, ${WORKBOOK_ROWS:-0} workbook rows in $data" >&2
