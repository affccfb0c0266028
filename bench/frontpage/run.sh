#!/usr/bin/env bash
# Ctrl+D benchmark: the time to an editor holding the page's address, for Firefox ESR and a
# stock Chromium, with 0 and 100,000 favorites (-1: the address did not come within 6 s).
# Usage: bench/frontpage/run.sh [build-folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_frontpage >/dev/null
exec "$root/tests/run-on-xvfb.sh" "$build/bin/bench_frontpage"
