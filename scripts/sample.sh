#!/usr/bin/env bash
# Builds the optimised programs and runs the main job on the bundled
# sample store and drawing list.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${ZV_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
if [ -x build/release/programs/zvdwg/zvdwg ] && [ -f examples/sample.lst ]; then
  cd examples
  KAVRO_STORE=store exec ../build/release/programs/zvdwg/zvdwg sample.lst
fi
echo "sample: the translator is not built yet; everything else was built"
