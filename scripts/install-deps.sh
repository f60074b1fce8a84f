#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, and any packages named as
# arguments (scripts/format.sh and scripts/tidy.sh name their clang tools); skips what is present.
set -euo pipefail

packages=(
    g++ cmake make ninja-build pkg-config ccache
    libboost-dev nlohmann-json3-dev
    unixodbc unixodbc-dev tdsodbc sqlite3 libsqlite3-dev
    libcairo2-dev libfreetype-dev libminizip-dev libsodium-dev libicu-dev
    libgtest-dev libgmock-dev
    fonts-arphic-uming poppler-utils python3-fonttools unzip libxml2-utils
    libossp-uuid16  # the T-SQL engine of ./test.sh --tds
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
