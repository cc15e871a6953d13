#!/usr/bin/env bash
# Builds the optimised programs and runs zvndf on its sample (examples/ndf)
# against a copy of the sample store, in build/ndf-sample/:
#   bash scripts/ndf-sample.sh [output|input]      (default: output)
# The exit code is zvndf's.
set -euo pipefail
cd "$(dirname "$0")/.."
direction=${1:-output}
case "$direction" in
  output|input) ;;
  *) echo "usage: bash scripts/ndf-sample.sh [output|input]" >&2; exit 2 ;;
esac
bash scripts/deps.sh
bash scripts/build.sh release zvndf
run=build/ndf-sample
# A fresh copy of the store and journal for each run; what the other
# direction wrote there (the output run's sample.ndf) stays.
rm -rf "$run/store" "$run/journal"
mkdir -p "$run/journal"
cp -R examples/store "$run/store"
# The input direction files its model in a user of its own.
mkdir -p "$run/store/A/PROJ/NDFIN"
cp examples/ndf/* "$run/"
cd "$run"
KAVRO_STORE=store KAVRO_JOURNAL=journal exec ../release/programs/zvndf/zvndf "$direction.par"
