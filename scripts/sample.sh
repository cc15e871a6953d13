#!/usr/bin/env bash
# Builds the optimised programs and runs the main job on the bundled
# sample store and drawing list.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh release zvdwg zvndf
if [ -x build/release/programs/zvdwg/zvdwg ] && [ -f examples/sample.lst ]; then
  cd examples
  KAVRO_STORE=store exec ../build/release/programs/zvdwg/zvdwg sample.lst
fi
echo "sample: the translator is not built yet"
