#!/usr/bin/env bash
# The zvdwg program against the floor: for each element count (default
# 1000000), a generated store (bench_dxfout --store) is translated to DXF 12
# by the real zvdwg binary under /usr/bin/time, then the floor formats the
# same entities to the same bytes and writes them (bench_dxfout --floor, a
# whole process under /usr/bin/time too, which reads nothing but the head
# and tail of zvdwg's file); the two files are then compared with cmp,
# outside the timing.  Each pair runs ROUNDS
# times (default 3) and the medians are reported: wall and CPU seconds of
# both, their ratios, and zvdwg's peak memory against the DXF written.
#
#   bash bench/dxfout/zvdwg_floor.sh [N ...]     (ROUNDS=5 to change)
#
# Uses the optimised build (cmake --preset release && cmake --build
# build/release); ZVDWG=path runs another zvdwg binary (an older build, to
# compare) against the same floor.  The generated stores go to a temporary
# folder in $TMPDIR (else /tmp) that is removed afterwards.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${ZV_BUILD:-$root/build/release}"
zvdwg="${ZVDWG:-$build/programs/zvdwg/zvdwg}"
bench="$build/bench/bench_dxfout"
rounds="${ROUNDS:-3}"
for f in "$zvdwg" "$bench" /usr/bin/time; do
  [ -x "$f" ] || { echo "missing $f (build the release preset first)" >&2; exit 2; }
done
[ $# -gt 0 ] || set -- 1000000

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%10s %9s %9s %9s %9s %8s %8s %9s %9s %6s\n' elements "zvdwg s" "zvdwg cpu" "floor s" \
  "floor cpu" "ratio" "cpu ratio" "peak MB" "DXF MB" "peak/DXF"
for n in "$@"; do
  work="$(mktemp -d "${TMPDIR:-/tmp}/zvdwg_floor_XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  "$bench" --store "$work" "$n"
  : >"$work/rows"
  for ((r = 0; r < rounds; r++)); do
    (cd "$work" && KAVRO_STORE="$work/store" KAVRO_MAX_ELEMENTS=$((n + 100)) \
      /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$zvdwg" list.txt >"$work/run.out" 2>&1) || {
      echo "zvdwg failed on $n elements:" >&2
      tail -20 "$work/run.out" >&2
      exit 1
    }
    read -r wall user sys peak <"$work/time"
    /usr/bin/time -f '%e %U %S' -o "$work/ftime" "$bench" --floor "$work" "$n" >"$work/floor.out"
    cmp -s "$work/floor.dxf" "$work/zelvar/dxf/bench.dxf" ||
      { echo "the floor's file differs from zvdwg's" >&2; exit 1; }
    rm -f "$work/floor.dxf"
    # floor: M MB, format and write W s wall, C s CPU
    fmb="$(awk '{ print $2 }' "$work/floor.out")"
    read -r fwall fuser fsys <"$work/ftime"
    fcpu="$(awk -v u="$fuser" -v s="$fsys" 'BEGIN { print u + s }')"
    awk -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" -v fw="$fwall" -v fc="$fcpu" -v mb="$fmb" \
      'BEGIN { printf "%f %f %f %f %f %f %f %f\n", w, u + s, fw, fc, w / fw, (u + s) / fc, p / 1024, mb }' \
      >>"$work/rows"
  done
  cols=()
  for c in 1 2 3 4 5 6 7 8; do cols+=("$(awk -v c=$c '{ print $c }' "$work/rows" | median)"); done
  printf '%10d %8.2fs %8.2fs %8.2fs %8.2fs %7.2fx %7.2fx %9.1f %9.1f %5.2fx\n' "$n" "${cols[@]}" \
    "$(awk -v p="${cols[6]}" -v d="${cols[7]}" 'BEGIN { print p / d }')"
  rm -rf "$work"
  trap - EXIT
done
