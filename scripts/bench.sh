#!/usr/bin/env bash
# Builds the optimised configuration and runs every benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${ZV_JOBS:-$(nproc 2>/dev/null || echo 2)}"
for b in build/release/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" "$@"
done
