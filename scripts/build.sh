#!/usr/bin/env bash
# Configures and builds a preset of CMakePresets.json:
#
#   bash scripts/build.sh PRESET [TARGET ...]     (every target when none)
#
# ZV_JOBS sets the parallel jobs (default: every core); ZV_WERROR=ON (as CI
# sets it) makes every compiler and linker warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
shift
jobs=${ZV_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset "$preset" -DZV_WERROR="${ZV_WERROR:-OFF}" >/dev/null
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build --preset "$preset" -j "$jobs" "${targets[@]}"
