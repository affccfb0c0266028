#!/usr/bin/env bash
# Replays every seed of tests/fuzz/corpus/ through its fuzz target, then fuzzes each target for
# a bounded time, two at a time. Any crash, leak, time-out or failed check fails the run; the
# input that caused it is printed (path, base64 and hex) and kept in BUILD/fuzz/artifacts/.
# Usage: tests/fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]   (BUILD_DIR configured with PINLET_FUZZ=ON)
#   FUZZ_TARGETS="fuzz_settings fuzz_download" limits the run to those targets.
#   PINLET_FUZZ_SEED picks the mutations (1 unless set; 0 is a new random seed each run): a
#   fixed seed makes the test command try the same inputs on every run, so that its verdict
#   depends on the code, not on luck; search with new seeds by hand.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ $# -lt 1 ]; then
    echo "Usage: $0 BUILD_DIR [SECONDS_PER_TARGET]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
bin="$build/fuzz"
targets=(${FUZZ_TARGETS:-fuzz_settings fuzz_favdat fuzz_shortcut fuzz_updatelist fuzz_download fuzz_minisign fuzz_chromiumsession fuzz_netscape fuzz_chromium fuzz_importplan})
for t in "${targets[@]}"; do
    if [ ! -x "$bin/$t" ]; then
        echo "fuzz: $bin/$t is missing; build it with: cmake --build $build --target fuzz" >&2
        exit 2
    fi
done

# Scratch files of the targets go to a RAM disk where there is one: the settings writes sync.
scratch="$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/pinlet-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
export QT_QPA_PLATFORM=offscreen
# Only third-party leaks are suppressed (see the file); undefined behaviour stops the target.
export LSAN_OPTIONS="suppressions=$here/../sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Freed blocks wait in ASan's quarantine (256 MB by default) before reuse, and that would count
# against the memory limit of the targets: a smaller one still catches a use after free.
export ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=32"
limits=(-rss_limit_mb=512 -malloc_limit_mb=512 -timeout=10)
seed="${PINLET_FUZZ_SEED:-1}"
artifacts="$build/fuzz/artifacts"
mkdir -p "$artifacts" "$build/fuzz/logs"

# Prints every input that a run left in the artifacts folder since it started.
show_inputs() {
    local target="$1" since="$2" f
    for f in $(find "$artifacts" -name "$target-*" -newer "$since" -type f 2>/dev/null); do
        echo "---- input that failed $target: $f ($(stat -c %s "$f") bytes)"
        echo "base64:"
        head -c 65536 "$f" | base64
        echo "hex:"
        head -c 4096 "$f" | od -An -tx1 -v
    done
}

# One target: replay its seeds, then fuzz it. Output goes to its log.
run_target() {
    local target="$1" seeds="$here/corpus/${1#fuzz_}" log="$build/fuzz/logs/$1.log"
    local corpus="$build/fuzz/corpus/${1#fuzz_}" stamp="$build/fuzz/logs/$1.start"
    mkdir -p "$corpus"
    touch "$stamp"
    {
        echo "== $target: replaying $(ls "$seeds" | wc -l) seeds"
        timeout -k 10 600 "$bin/$target" "${limits[@]}" -artifact_prefix="$artifacts/$target-" "$seeds"/* &&
            echo "== $target: fuzzing for $seconds s" &&
            timeout -k 10 $((seconds + 300)) "$bin/$target" "${limits[@]}" -max_total_time="$seconds" -seed="$seed" \
                -artifact_prefix="$artifacts/$target-" -print_final_stats=1 "$corpus" "$seeds"
    } >"$log" 2>&1
    local rc=$?
    # One report at a time: the other target may end at the same moment.
    (
        flock 9
        if [ $rc -ne 0 ]; then
            tail -n 80 "$log"
            show_inputs "$target" "$stamp"
            echo "== $target: FAILED (exit $rc); whole log: $log"
        else
            grep -E "^stat::number_of_executed_units|^Done [0-9]+ runs" "$log" | sed "s/^/$target: /"
            echo "== $target: passed"
        fi
    ) 9>"$build/fuzz/logs/.report.lock"
    rm -f "$stamp"
    return $rc
}

failed=()
pids=()
names=()
# Two at a time: one per core.
for t in "${targets[@]}"; do
    if [ ${#pids[@]} -ge 2 ]; then
        wait "${pids[0]}" || failed+=("${names[0]}")
        pids=("${pids[@]:1}")
        names=("${names[@]:1}")
    fi
    run_target "$t" &
    pids+=($!)
    names+=("$t")
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed+=("${names[$i]}")
done

[ ${#failed[@]} -eq 0 ] || echo "fuzz targets that failed: ${failed[*]}"
echo "fuzz: $((${#targets[@]} - ${#failed[@]})) passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
