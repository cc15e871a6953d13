#!/usr/bin/env bash
# Every I/O path of both programs beside its floor (and a peer where one
# exists), at N entities (default 1000000), in paired rounds:
#
#   bash bench/run_paths.sh [N ...]        (ROUNDS=3; SPLINES=10000, 0 skips;
#                                           PEERS=0 skips the peers)
#
# It builds the inputs once per N in a scratch folder (removed at the end;
# ZV_BENCH_KEEP=1 keeps it): a model store of N elements (bench_dxfout
# --store: lines, circles, arcs, points) and a version-12 DXF file of N
# entities (bench_dxfin --write: LINE, CIRCLE, ARC, TEXT, POLYLINE with
# eight vertices, INSERT).  Then each round runs, one after the other:
#
#   zvdwg OUTPUT   the store's model to DXF 12      floor: bench_dxfout --floor
#                                                   (same bytes, checked)
#                                                   peer: dxflib (bench_peer_dxflib)
#   zvdwg INPUT    the DXF file to models           floor: bench_floor dxfread
#                                                   peer: dime's dxf2vrml
#   DXF load       the same file into a drawing     floor: bench_floor dxfread
#                  database alone (bench_dxfin)
#   zvndf OUTPUT   the store's model to NDF         floor: bench_floor copy
#                                                   (a plain line write of the NDF)
#   zvndf INPUT    that NDF file to a model         floor: bench_floor lines
#   store open     the model file read (bench_store) floor: bench_floor lines
#   store filing   the model filed (bench_store)    floor: bench_floor copy
#
# and bench_spline once per round (SPLINE entities a second, dumps on the
# same disk).  Programs run under /usr/bin/time: CPU seconds (user and
# system; wall seconds move with the machine's load far more and are
# printed apart), peak memory.  The table gives per
# path the medians of the project, the floor and the peer, the ratio of
# the medians with the range of the paired rounds' ratios, and the
# project's peak memory over the file read or written; then the checksums
# of every file written, to compare builds byte for byte.  A peer that is
# not installed (apt-get install dime libdxflib-dev) is skipped and said so.
#
# Builds and uses the optimised configuration, programs and benchmarks
# (bash scripts/build.sh release); ZV_BUILD names another build folder,
# used as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ -n "${ZV_BUILD:-}" ] || bash "$root/scripts/build.sh" release
build="${ZV_BUILD:-$root/build/release}"
zvdwg="$build/programs/zvdwg/zvdwg"
zvndf="$build/programs/zvndf/zvndf"
b="$build/bench"
rounds="${ROUNDS:-3}"
splines="${SPLINES:-10000}"
for f in "$zvdwg" "$zvndf" "$b/bench_dxfout" "$b/bench_dxfin" "$b/bench_floor" "$b/bench_store" \
  "$b/bench_spline" /usr/bin/time; do
  [ -x "$f" ] || { echo "missing $f (build the release preset first)" >&2; exit 2; }
done
dime="$(command -v dxf2vrml || true)"
dxflib="$b/bench_peer_dxflib"
[ -x "$dxflib" ] || dxflib=""
if [ "${PEERS:-1}" = 0 ]; then dime="" dxflib=""; fi
[ $# -gt 0 ] || set -- 1000000

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "nan" }'; }
# timed NAME DIR CMD...: runs CMD in DIR under /usr/bin/time, appends
# "wall cpu peakMB" to $rows/NAME; a failure ends the script.
timed() {
  local name="$1" dir="$2"
  shift 2
  if ! (cd "$dir" && /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$work/out.txt" 2>&1); then
    echo "$name failed:" >&2
    tail -20 "$work/out.txt" >&2
    exit 1
  fi
  read -r wall user sys peak <"$work/time"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" 'BEGIN { printf "%f %f %f\n", w, u + s, p / 1024 }' \
    >>"$rows/$name"
}
col() { awk -v c="$2" '{ print $c }' "$rows/$1" 2>/dev/null | median; }
# ratios A B C: per-round ratio of column C of A over B: "min max".
ratios() {
  paste "$rows/$1" "$rows/$2" 2>/dev/null | awk -v c="$3" '{ r = $c / $(c + 3); if (NR == 1 || r < lo) lo = r; if (NR == 1 || r > hi) hi = r } END { if (NR) printf "%.2f-%.2f", lo, hi; else print "-" }'
}
mb() { awk -v s="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", s / 1e6 }'; }

echo "commit $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet || echo ' (with changes)'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
for n in "$@"; do
  work="$(mktemp -d "${TMPDIR:-/tmp}/zv_paths_XXXXXX")"
  [ -n "${ZV_BENCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
  rows="$work/rows"
  mkdir -p "$rows" "$work/in/zelvar/dxf" "$work/in/store/A/PROJ/DEMO" "$work/ndf/journal" "$work/tmp"
  export TMPDIR="$work/tmp"
  "$b/bench_dxfout" --store "$work/out" "$n" >/dev/null
  "$b/bench_dxfin" --write "$work/in/zelvar/dxf/in.dxf" "$n" >/dev/null
  store="$work/out/store"
  mkdir -p "$store/A/PROJ/NDFIN"
  cat >"$work/in/in.lst" <<'EOF'
config_file:
  config_file_name = "in.cfg";
direction_trans:
  dir = "INPUT";
  logfile = "in.log";
  overwrite = "YES";
  file_type = "DXF";
translations:
  trans_list = {"A", "PROJ", "DEMO", "BENCHIN", "in.dxf"};
EOF
  cat >"$work/in/in.cfg" <<'EOF'
input:
  bylayer = "NO";
  dimexplode = "NO";
  polyline = "NO";
  polylinewid = "NONE";
  textscale = 1.0;
  frozenlayers = "NOSHOW";
EOF
  cp "$root/examples/ndf/sample.cfg" "$work/ndf/ndf.cfg"
  printf '%s\n' 'dir = "output";' 'config_file_name = "ndf.cfg";' 'logfile = "out.log";' \
    'overwrite = "YES";' 'trans_list = "A" "PROJ" "DEMO" "BENCH" "bench.ndf";' >"$work/ndf/out.par"
  printf '%s\n' 'dir = "input";' 'config_file_name = "ndf.cfg";' 'logfile = "in.log";' \
    'overwrite = "YES";' 'trans_list = "A" "PROJ" "NDFIN" "BENCH" "bench.ndf";' >"$work/ndf/in.par"
  lim=$((n * 3 + 1000))
  for ((r = 0; r < rounds; r++)); do
    export KAVRO_STORE="$store" KAVRO_MAX_ELEMENTS="$lim" KAVRO_JOURNAL="$work/ndf/journal"
    timed out "$work/out" "$zvdwg" list.txt
    timed out_floor "$work" "$b/bench_dxfout" --floor "$work/out" "$n"
    [ -z "$dxflib" ] || timed out_peer "$work" "$dxflib" "$work/peer.dxf" "$n"
    KAVRO_STORE="$work/in/store" timed in "$work/in" "$zvdwg" in.lst
    timed in_floor "$work" "$b/bench_floor" dxfread "$work/in/zelvar/dxf/in.dxf"
    [ -z "$dime" ] || timed in_peer "$work" "$dime" "$work/in/zelvar/dxf/in.dxf" -o /dev/null
    BENCH_DXFIN_FILE="$work/in/zelvar/dxf/in.dxf" "$b/bench_dxfin" >"$work/load.txt" 2>&1
    awk '/load through hook/ { t = $4 } /peak memory/ { for (i = 1; i < NF; i++) if ($i == "memory") p = $(i + 1) }
      END { print t, t, p }' "$work/load.txt" >>"$rows/load"
    tail -1 "$rows/in_floor" >>"$rows/load_floor"
    timed ndfout "$work/ndf" "$zvndf" out.par
    timed ndfout_floor "$work" "$b/bench_floor" copy "$work/ndf/bench.ndf" "$work/copy.ndf"
    timed ndfin "$work/ndf" "$zvndf" in.par
    timed ndfin_floor "$work" "$b/bench_floor" lines "$work/ndf/bench.ndf"
    timed store "$work" "$b/bench_store" "$store" PROJ DEMO BENCH BCOPY
    read -r _ open _ _ file _ _ _ _ open_cpu file_cpu <"$work/out.txt"
    peak="$(tail -1 "$rows/store" | cut -d' ' -f3)"
    echo "$open $open_cpu $peak" >>"$rows/open"
    echo "$file $file_cpu $peak" >>"$rows/file"
    timed open_floor "$work" "$b/bench_floor" lines "$store/A/PROJ/DEMO/BENCH.kvm"
    timed file_floor "$work" "$b/bench_floor" copy "$store/A/PROJ/DEMO/BENCH.kvm" "$work/copy.kvm"
    if [ "$splines" -gt 0 ]; then
      TMPDIR="$work/tmp" "$b/bench_spline" "$splines" >"$work/spline.txt" 2>&1 ||
        { echo "bench_spline failed:" >&2; tail -5 "$work/spline.txt" >&2; exit 1; }
      awk '/whole run/ { print $5 }' "$work/spline.txt" >>"$rows/spline"
    fi
  done
  dxf="$work/out/zelvar/dxf/bench.dxf" in="$work/in/zelvar/dxf/in.dxf" ndf="$work/ndf/bench.ndf"
  kvm="$store/A/PROJ/DEMO/BENCH.kvm"
  echo
  echo "== $n entities (inputs: model file $(mb "$kvm") MB, DXF to read $(mb "$in") MB; written: DXF $(mb "$dxf") MB, NDF $(mb "$ndf") MB)"
  printf '%-14s %10s %10s %10s %18s %10s\n' path project floor peer "ratio (range)" "peak/file"
  # line NAME LABEL COLUMN FILE-MB [PEER-LABEL]
  line() {
    local p f q
    p="$(col "$1" "$3")"
    f="$(col "$1_floor" "$3")"
    q="-"
    [ -s "$rows/$1_peer" ] && q="$(col "$1_peer" "$3")"
    printf '%-14s %9.3fs %9.3fs %10s %7.2fx %-10s %9.2fx\n' "$2" "$p" "$f" \
      "$([ "$q" = - ] && echo - || printf '%.3fs' "$q")" "$(awk -v a="$p" -v b="$f" 'BEGIN { print (b > 0 ? a / b : "inf") }')" \
      "($(ratios "$1" "$1_floor" "$3"))" "$(awk -v m="$(col "$1" 3)" -v s="$4" 'BEGIN { print m / s }')"
  }
  line out "zvdwg OUTPUT" 2 "$(mb "$dxf")"
  line in "zvdwg INPUT" 2 "$(mb "$in")"
  line load "DXF load" 1 "$(mb "$in")"
  line ndfout "zvndf OUTPUT" 2 "$(mb "$ndf")"
  line ndfin "zvndf INPUT" 2 "$(mb "$ndf")"
  line open "store open" 2 "$(mb "$kvm")"
  line file "store filing" 2 "$(mb "$kvm")"
  peers="${dxflib:+dxflib (OUTPUT) }${dime:+dime dxf2vrml (INPUT)}"
  echo "(CPU seconds, user and system, as the machine is shared: another process's load moves wall"
  echo " seconds far more; the DXF load alone is wall seconds inside bench_dxfin against the floor's"
  echo " wall seconds, store open and filing CPU seconds inside bench_store; peak memory of the whole"
  echo " process over the file read or written; peers: ${peers:-none run})"
  printf 'wall seconds, medians: zvdwg OUTPUT %s, INPUT %s, zvndf OUTPUT %s, INPUT %s\n' "$(col out 1)" \
    "$(col in 1)" "$(col ndfout 1)" "$(col ndfin 1)"
  [ -s "$rows/spline" ] && echo "SPLINE input: $(median <"$rows/spline") splines/s (bench_spline $splines, median of $rounds)"
  echo "checksums:"
  (cd "$work" && md5sum out/zelvar/dxf/bench.dxf ndf/bench.ndf out/store/A/PROJ/DEMO/BCOPY.kvm \
    out/store/A/PROJ/NDFIN/*.kvm in/store/A/PROJ/DEMO/*.kvm | sed 's/^/  /')
  cd "$root"
  [ -n "${ZV_BENCH_KEEP:-}" ] && echo "kept: $work" || { rm -rf "$work"; trap - EXIT; }
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
