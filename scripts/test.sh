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
# The Debian sid root of the desktop tests, made once per machine (its tests skip without it).
SECONDS=0
"$here/tests/desktops/sidroot.sh" >/dev/null || echo "No Debian sid root: the tests on sid's desktops and Qt are skipped"
echo "sid root ready: ${SECONDS} s"
SECONDS=0
(cd "$build" && ctest --output-on-failure -j2 "$@")
echo "ctest: ${SECONDS} s"
# Pinlet built against sid's Qt, and its tests that need no display run there.
"$here/tests/desktops/sid-build.sh" "${PINLET_SID_BUILD:-$here/build-sid}" || [ $? -eq 77 ]
# The fuzz targets: a clang build of their own, the seeds replayed, then each target fuzzed.
fuzz_build="${PINLET_FUZZ_BUILD:-$here/build-fuzz}"
CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz_build" -G Ninja -DPINLET_FUZZ=ON >/dev/null
cmake --build "$fuzz_build" --target fuzz -j"$(nproc)"
"$here/tests/fuzz/run.sh" "$fuzz_build" "${PINLET_FUZZ_SECONDS:-60}"
