#!/usr/bin/env bash
# Installs what is missing, builds, prepares build/ as the server's folder with the embedded
# SQLite demo database, and serves on ports 8880 and 8881.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
"$root/scripts/install-deps.sh"
VESK_TARGETS="veskora veskora-xdbgen" "$root/scripts/build.sh" build
"$root/scripts/demo-folder.sh" build
cd build
export ODBCSYSINI="$PWD/odbc"
exec ./veskora
