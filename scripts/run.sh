#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Said first, before minutes of installing and building for nothing.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: start the program from a desktop session (or set DISPLAY)." >&2
  exit 1
fi
"$root/scripts/install-deps.sh"
FILORA_BUILD_DIR=${FILORA_BUILD_DIR:-$root/build} "$root/scripts/build.sh" -DFILORA_BUILD_TESTS=OFF -DFILORA_BUILD_BENCH=OFF
exec "${FILORA_BUILD_DIR:-$root/build}/filora"
