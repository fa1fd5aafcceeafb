#!/usr/bin/env bash
# Configures and builds into ./build (or $FILORA_BUILD_DIR) with the given CMake options.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FILORA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${FILORA_BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
