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
