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
font=/usr/share/fonts/truetype/arphic-gbsn00lp/gbsn00lp.ttf
[ -f "$dir/simsun.ttf" ] || cp "$font" "$dir/simsun.ttf"

# The demo databases, made afresh from the test schema and the demo rows: the main database and
# one file per well of its register.
command -v sqlite3 >/dev/null || { echo "sqlite3 is required for the demo databases" >&2; exit 1; }
data="$dir/data"
rm -f "$data"/*.db "$data"/*.db-wal "$data"/*.db-shm
cat "$root/tests/schema/main.sql" "$root/tests/data/demo/main.sql" | sqlite3 "$data/WellNameInformation.db"
sqlite3 "$data/WellNameInformation.db" "SELECT WELLName FROM WellInformation" | while read -r well; do
    sqlite3 "$data/$well.db" < "$root/tests/schema/well.sql"
done
