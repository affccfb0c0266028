#!/usr/bin/env bash
# Builds Pinlet and runs every test, then the fuzz targets (tests/fuzz/run.sh) for about a
# minute each. Usage: scripts/test.sh [build-folder] [ctest options]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
shift || true
"$here/scripts/deps.sh" test
cmake -S "$here" -B "$build" -G Ninja ${PINLET_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && ctest --output-on-failure -j2 "$@")
# The fuzz targets: a clang build of their own, the seeds replayed, then each target fuzzed.
fuzz_build="${PINLET_FUZZ_BUILD:-$here/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz_build" -G Ninja -DPINLET_FUZZ=ON >/dev/null
cmake --build "$fuzz_build" --target fuzz -j"$(nproc)"
"$here/tests/fuzz/run.sh" "$fuzz_build" "${PINLET_FUZZ_SECONDS:-60}"
