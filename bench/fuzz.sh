#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address sanitizer) outside the main build and runs each
# for a bounded time. Crashes are left as crash-* files in the target's run folder.
# Usage: bench/fuzz.sh [seconds-per-target] [target...]   (targets: json config xdb; default all)
# Needs: clang and libclang-rt-14-dev.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(json config xdb)
out=${FUZZ_DIR:-$root/build-fuzz}
cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root/src")
mkdir -p "$out"

build() {
    local name=$1
    shift
    echo "building $name" >&2
    "$cxx" "${flags[@]}" "$root/bench/fuzz/${name}_fuzz.cpp" "$@" -o "$out/${name}_fuzz"
}

seed() {
    local dir=$1
    shift
    mkdir -p "$dir"
    local i=0
    for text in "$@"; do
        printf '%s' "$text" >"$dir/seed$i"
        i=$((i + 1))
    done
}

for target in "${targets[@]}"; do
    case $target in
        json)
            build json "$root/src/model/json.cpp"
            seed "$out/json_corpus" '{"opuser":"a","r1":"2","r4":true}' \
                '{"wellname":"\u00e9","index":-1,"big":9007199254740993,"f":1.5e-7,"d":1e300,"entries":[{"name":"x","n":2}],"tags":["a"],"extra":null,"last":{"n":1},"doc":{"k":[1,2]}}' \
                '[{"name":"a"},{"n":3}]' '{"USERNAME":"b","Password":"\ud83d\ude00"}' 'null' '{"small":70000}'
            ;;
        config)
            build config "$root/src/base/config.cpp"
            seed "$out/config_corpus" $'[prod]\nserver = db\nport = 1433\n' $'runmode = dev\n[dev]\nuser = "sa"\n' \
                $'\xEF\xBB\xBF; c\n# c\nport=+12\n[]\ndatabase=x' $'include other.conf\n'
            ;;
        xdb)
            build xdb "$root/src/base/ipregion.cpp"
            seed "$out/xdb_corpus" '10.0.0.1' '1.2.3.4' ''
            # Six index entries (pair of leading octets, block start, block end, flag), then one
            # segment 10.0.0.0-10.0.255.255 whose text "xx" follows it.
            printf '\x00\x0a\x00\x00\x0e\x00\x00\x00' >"$out/xdb_corpus/seed-file"
            printf '\x01\x0a\x00\x00\x0e\x00\x01\x00' >>"$out/xdb_corpus/seed-file"
            printf '\x02\x0a\x0e\x00\x0e\x00\x00\x00' >>"$out/xdb_corpus/seed-file"
            printf '\x03\x0a\x00\x00\x00\x00\x00\x00' >>"$out/xdb_corpus/seed-file"
            printf '\x04\x0a\x00\x01\x00\x00\x00\x00' >>"$out/xdb_corpus/seed-file"
            printf '\x05\x0a\x00\x00\x1c\x00\xff\x00' >>"$out/xdb_corpus/seed-file"
            printf '\x00\x00\x00\x0a\xff\xff\x00\x0a\x02\x00\x0e\x00\x08\x00xx' >>"$out/xdb_corpus/seed-file"
            ;;
        *) echo "unknown target $target" >&2; exit 2 ;;
    esac
done

status=0
for target in "${targets[@]}"; do
    mkdir -p "$out/$target-run"
    echo "running $target for ${seconds}s" >&2
    (cd "$out/$target-run" && timeout $((seconds + 60)) "$out/${target}_fuzz" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 "$out/${target}_corpus") || status=1
done
exit $status
