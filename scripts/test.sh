#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks), and runs
# the whole test suite under a virtual X server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${FILORA_BUILD_DIR:-$root/build}
FILORA_BUILD_DIR=$build "$root/scripts/build.sh" "$@"
cd "$build"
xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --output-on-failure -j"$(nproc)" --timeout 300
# Benchmarks must keep running; a tiny smoke run checks that (no time fails it).
xvfb-run -a -s "-screen 0 1600x1000x24" python3 "$root/bench/run_suite.py" "$build" --tiny --out "$build/bench-smoke.md"
