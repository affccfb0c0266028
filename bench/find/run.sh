#!/usr/bin/env bash
# Typing-to-find and link check benchmark: each keystroke in the find box and each opening of
# the editor with 100,000 favorites, and 1,000 links checked against nginx on 127.0.0.1.
# Usage: bench/find/run.sh [build-folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_find >/dev/null
bench="$build/bin/bench_find"

tmp="$(mktemp -d)"
. "$root/bench/nginx.sh"
trap 'stop_loopback_nginx; rm -rf "$tmp"' EXIT
start_loopback_nginx "$tmp" 'location /ok/ { return 200 "here\n"; } location /gone/ { return 404; }' /ok/
"$bench" --links "http://127.0.0.1:$port/"
"$bench" --dead-server
