#!/usr/bin/env bash
# Builds every module and test under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${ZV_JOBS:-$(nproc 2>/dev/null || echo 2)}
bash scripts/build.sh asan
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build/asan --output-on-failure -j "$jobs" "$@"
