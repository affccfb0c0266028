#!/usr/bin/env bash
# Add, edit and remove of one favorite and Ctrl+D to the editor, with an empty Fav.Dat and with
# 100,000 favorites (first and median of 20 each, in ms; -1: the step stalled).
# Usage: bench/edits/run.sh [build-folder]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build}"
cmake --build "$build" --target bench_edits >/dev/null
exec "$root/tests/run-on-xvfb.sh" "$build/bin/bench_edits"
