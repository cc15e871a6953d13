#!/usr/bin/env bash
# Builds the optimised programs and runs zvdwg's input direction on its
# sample (examples/input.lst: the version-12 and version-13 sample drawings
# into the models INPUT12 and INPUT13) against a copy of the sample store,
# in build/input-sample/, so tracked files never change.  The exit code is
# zvdwg's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh release zvdwg
run=build/input-sample
rm -rf "$run"
mkdir -p "$run/zelvar/dxf"
cp -R examples/store "$run/store"
cp examples/input.lst examples/sample.cfg "$run/"
cp examples/zelvar/dxf/sample12.dxf examples/zelvar/dxf/sample13.dxf "$run/zelvar/dxf/"
cd "$run"
KAVRO_STORE=store exec ../release/programs/zvdwg/zvdwg input.lst
