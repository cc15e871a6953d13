#!/usr/bin/env bash
# Builds the optimised configuration (programs and benchmarks) and runs
# every benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh release
for b in build/release/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" "$@"
done
