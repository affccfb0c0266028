#!/usr/bin/env bash
# Typing-to-find and link check benchmark: each keystroke in the find box with 100,000
# favorites, and 1,000 links checked against nginx on 127.0.0.1.
# Usage: bench/find/run.sh [build-folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_find >/dev/null
bench="$build/bin/bench_find"

tmp="$(mktemp -d)"
nginx_pid=""
cleanup() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

mkdir -p "$tmp/temp"
start_nginx() {
    port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
    cat >"$tmp/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $tmp/nginx.pid;
error_log $tmp/error.log;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path $tmp/temp;
    proxy_temp_path $tmp/temp;
    fastcgi_temp_path $tmp/temp;
    uwsgi_temp_path $tmp/temp;
    scgi_temp_path $tmp/temp;
    server {
        listen 127.0.0.1:$port;
        location /ok/ { return 200 "here\n"; }
        location /gone/ { return 404; }
    }
}
CONF
    nginx -p "$tmp" -e "$tmp/error.log" -c "$tmp/nginx.conf" 2>/dev/null &
    nginx_pid=$!
    for _ in $(seq 50); do
        kill -0 "$nginx_pid" 2>/dev/null || return 1
        curl -s -o /dev/null "http://127.0.0.1:$port/ok/" && return 0
        sleep 0.1
    done
    return 1
}
# The free port found may be taken by another program before nginx binds it: try again.
for attempt in 1 2 3 4 5; do
    start_nginx && break
    kill "$nginx_pid" 2>/dev/null || true
    wait "$nginx_pid" 2>/dev/null || true
    nginx_pid=""
    [ "$attempt" = 5 ] && { echo "nginx did not start"; exit 1; }
done

"$bench" --links "http://127.0.0.1:$port/"
