# Shared pieces of the bench scripts; source it after setting `root`.

# need_tools TOOL...: installs the Debian package of a missing bench tool (wrk, nginx) when run
# as root, else stops with a hint.
need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null && continue
        local package=
        case $tool in wrk) package=wrk ;; nginx) package=nginx-light ;; esac
        if [[ -n $package && $(id -u) == 0 ]]; then
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" >/dev/null
        fi
        command -v "$tool" >/dev/null || { echo "$tool is needed (apt-get install wrk nginx-light sqlite3 curl python3)" >&2; exit 1; }
    done
}

# A temporary work folder `$work`; the processes in `pids` are stopped and the folder removed on exit.
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# port_free PORT: stops when something already listens on the loopback port (a server left from
# an earlier run would be measured in place of the one started here).
port_free() {
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then
        echo "port $1 is already taken; stop what listens there first" >&2
        exit 1
    fi
}

# Load generator and servers on separate halves of the CPUs (on 4 CPUs or more), so that the
# client's own work does not decide which server looks faster: prefix a server's command with
# "${server_cpus[@]}" and the client's with "${client_cpus[@]}".
server_cpus=()
client_cpus=()
cpu_split=
if (($(nproc) >= 4)) && command -v taskset >/dev/null; then
    half=$(($(nproc) / 2))
    client_cpus=(taskset -c "0-$((half - 1))")
    server_cpus=(taskset -c "$half-$(($(nproc) - 1))")
    cpu_split="client on 0-$((half - 1)), servers on $half-$(($(nproc) - 1))"
fi

# wait_port PORT: waits (up to 30 s) until something listens on the loopback port.
wait_port() {
    for _ in $(seq 600); do
        (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
        sleep 0.05
    done
    echo "port $1 did not open" >&2
    exit 1
}

# start_nginx PORT: nginx serving the one-byte file /probe.txt from $work/www on the loopback port
# (a static baseline for the probe route), stopped on exit; returns once it listens.
# `nginx_worker_connections` (default 4096) sets each worker's connection limit.
start_nginx() {
    mkdir -p "$work/www"
    printf 3 >"$work/www/probe.txt"
    cat >"$work/nginx.conf" <<CONF
worker_processes auto;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
$([[ $(id -u) == 0 ]] && echo "user root;")
events { worker_connections ${nginx_worker_connections:-4096}; }
http {
    access_log off;
    client_body_temp_path $work/body;
    proxy_temp_path $work/proxy;
    fastcgi_temp_path $work/fastcgi;
    uwsgi_temp_path $work/uwsgi;
    scgi_temp_path $work/scgi;
    server {
        listen 127.0.0.1:$1;
        root $work/www;
    }
}
CONF
    "${server_cpus[@]}" nginx -c "$work/nginx.conf" -p "$work" &
    pids+=($!)
    wait_port "$1"
}
