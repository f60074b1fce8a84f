#!/usr/bin/env bash
# Prepares <build-dir> as the server's working folder on the embedded SQLite backend:
# conf/app.conf, authfile/, simsun.ttf, an IP-region file and the demo databases.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "$1" && pwd)
mkdir -p "$dir/conf" "$dir/authfile" "$dir/data"
if [ ! -f "$dir/conf/app.conf" ]; then
    cat > "$dir/conf/app.conf" <<CONF
[prod]
backend = sqlite
datadir = data
database = WellNameInformation
CONF
fi
font=/usr/share/fonts/truetype/arphic/uming.ttc
cmp -s "$font" "$dir/simsun.ttf" || cp "$font" "$dir/simsun.ttf"
# A couple of address ranges, so the region lookup has something to find.
xdbgen=${XDBGEN:-$dir/veskora-xdbgen}
if [ ! -f "$dir/ipregion.xdb" ]; then
    "$xdbgen" "$dir/ipregion.xdb" \
        10.0.0.0 10.255.255.255 "内网|0|0|内网IP|内网IP" \
        1.2.3.0 1.2.3.255 "中国|0|广东省|深圳市|电信" \
        58.16.0.0 58.19.255.255 "中国|0|湖北省|武汉市|联通"
fi

# The demo databases, made afresh from the test schema and the demo rows: the main database and
# one file per well of its register, with the rows of tests/data/demo/well-<database>.sql when there are any.
command -v sqlite3 >/dev/null || { echo "sqlite3 is required for the demo databases" >&2; exit 1; }
data="$dir/data"
rm -f "$data"/*.db "$data"/*.db-wal "$data"/*.db-shm
cat "$root/tests/schema/main.sql" "$root/tests/data/demo/main.sql" "$root/tests/data/demo/users.sql" "$root/tests/data/demo/register.sql" "$root/tests/data/demo/instruments.sql" "$root/tests/data/demo/analytics.sql" "$root/tests/data/demo/workbooks.sql" "$root/tests/data/demo/fieldservice.sql" | sqlite3 "$data/WellNameInformation.db"
sqlite3 "$data/WellNameInformation.db" "SELECT WELLName FROM WellInformation" | while read -r well; do
    sqlite3 "$data/$well.db" < "$root/tests/schema/well.sql"
    rows="$root/tests/data/demo/well-$well.sql"
    if [ -f "$rows" ]; then sqlite3 "$data/$well.db" < "$rows"; fi
done

# The files of the demo's UPLOADFILES rows, at their stored paths relative to the server's folder.
mkdir -p "$dir/uploads/SB5_1"
printf '顺北5-1 现场日报\n2024-03-07 钻进至 2650 m, 仪器工作正常。\n' > "$dir/uploads/SB5_1/daily-report.txt"
printf 'depth,inclination,azimuth\n2600,12.5,183.2\n2650,13.1,184.0\n' > "$dir/uploads/SB5_1/survey.csv"
