#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang and runs each for a bounded
# time, seeded from its checked-in corpus fuzz/corpus/<target>/. New inputs go
# to a scratch folder; a crash leaves its input in build-fuzz/artifacts/ and
# fails the run (turn it into a unit test before fixing it).
# Usage: scripts/fuzz.sh [seconds per target]   (default 45)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FILORA_FUZZ_DIR:-$root/build-fuzz}
seconds=${1:-${FILORA_FUZZ_SECONDS:-45}}
jobs=${FILORA_JOBS:-$(nproc)}
targets=(compose_new_name versions body_decoding version_record journal_format gather_wire photo_dates pinyin_readings
    list_text)

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFILORA_BUILD_FUZZ=ON -DFILORA_BUILD_TESTS=OFF -DFILORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One target per core at a time: each is a single process, so on a machine
# with two cores two targets share the wall time of one.
run_target() {  # target
    local t=$1 status=0
    mkdir -p "$scratch/$t"
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
        "$scratch/$t" "$root/fuzz/corpus/$t" >"$build/fuzz_$t.log" 2>&1 || status=$?
    echo "$status" >"$scratch/$t.status"
}
pending=("${targets[@]}")
while [ ${#pending[@]} -gt 0 ]; do
    batch=("${pending[@]:0:$jobs}")
    pending=("${pending[@]:$jobs}")
    for t in "${batch[@]}"; do run_target "$t" & done
    wait
done
failed=0
for t in "${targets[@]}"; do
    echo "== fuzz_$t for ${seconds}s"
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|SUMMARY)' "$build/fuzz_$t.log" || true
    if [ "$(cat "$scratch/$t.status")" -ne 0 ]; then
        tail -n 60 "$build/fuzz_$t.log" >&2
        echo "fuzz_$t found a fault; its input is in $build/artifacts/" >&2
        failed=1
    fi
done
exit "$failed"
