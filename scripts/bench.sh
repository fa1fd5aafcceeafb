#!/usr/bin/env bash
# Builds in Release and runs the whole benchmark suite under a virtual X
# server, writing its table to bench/README.md. Pass --tiny for a smoke run
# (then the table goes to the build folder, not the README).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${FILORA_BENCH_BUILD_DIR:-$root/build-bench}
FILORA_BUILD_DIR=$build FILORA_BUILD_TYPE=Release "$root/scripts/build.sh"
out="$root/bench/README.md"
[ "${1:-}" = "--tiny" ] && out="$build/bench-smoke.md"
xvfb-run -a -s "-screen 0 1600x1000x24" python3 "$root/bench/run_suite.py" "$build" "$@" --out "$out"
