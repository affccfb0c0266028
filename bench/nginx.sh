# Sourced by the benchmarks: an nginx of their own on a free loopback port, ended with the script.
# start_loopback_nginx DIR SERVER PROBE: DIR holds its files, SERVER is the inside of its server
# block, PROBE the path asked until it answers. Sets port and nginx_pid.
nginx_pid=""
stop_loopback_nginx() {
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
    nginx_pid=""
}
start_loopback_nginx() {
    local dir="$1" server="$2" probe="$3"
    mkdir -p "$dir/temp"
    # The free port found may be taken by another program before nginx binds it: try again.
    for _ in 1 2 3 4 5; do
        port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')"
        cat >"$dir/nginx.conf" <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path $dir/temp;
    proxy_temp_path $dir/temp;
    fastcgi_temp_path $dir/temp;
    uwsgi_temp_path $dir/temp;
    scgi_temp_path $dir/temp;
    default_type application/octet-stream;
    sendfile on;
    server {
        listen 127.0.0.1:$port;
        $server
    }
}
CONF
        nginx -p "$dir" -e "$dir/error.log" -c "$dir/nginx.conf" 2>/dev/null &
        nginx_pid=$!
        for _ in $(seq 50); do
            kill -0 "$nginx_pid" 2>/dev/null || break
            curl -s -o /dev/null "http://127.0.0.1:$port$probe" && return 0
            sleep 0.1
        done
        stop_loopback_nginx
    done
    echo "nginx did not start" >&2
    return 1
}
