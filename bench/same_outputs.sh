#!/usr/bin/env bash
# Whether two builds write the same, byte for byte: every model filed,
# every file written and every message (standard output, standard error,
# the log, the exit code) of zvdwg and zvndf, over
#
#   - the benchmark's drawings at N entities (bench_dxfin --write, and the
#     store of bench_dxfout --store written as DXF 12, DXF 13, DWG R12 and
#     DWG R13 and each file read back; the store written as NDF and read
#     back by zvndf),
#   - the examples (examples/zelvar/dxf, examples/ndf),
#   - LibreCAD's drawings (/usr/share/librecad, where installed),
#   - the tests' drawing fixtures (every .dxf and .dwg of the tree's tests
#     and the shared DWG samples).
#
#   bash bench/same_outputs.sh BEFORE AFTER [N]    (build folders; N 100000)
#
# Each drawing is read into a model by zvdwg INPUT; the model filed from
# the tests' fixtures, the examples and every tenth LibreCAD drawing is
# also written back as DXF 12, DXF 13, DWG R12 and DWG R13.  Both builds
# run in the same scratch folder one after the other, so that the paths
# their messages name are the same; each run's outcome is one checksum
# of all it wrote.  It prints every drawing whose outcomes differ and
# ends with "N same, N differ"; exit code 1 when any differs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 2 ] || { echo "usage: same_outputs.sh BEFORE AFTER [N]" >&2; exit 2; }
before="$(cd "$1" && pwd)" after="$(cd "$2" && pwd)" n="${3:-100000}"
for b in "$before" "$after"; do
  for p in programs/zvdwg/zvdwg programs/zvndf/zvndf; do
    [ -x "$b/$p" ] || { echo "missing $b/$p" >&2; exit 2; }
  done
done
work="$(mktemp -d "${TMPDIR:-/tmp}/zv_same_XXXXXX")"
trap 'rm -rf "$work"' EXIT
run="$work/run"
same=0 differ=0

cfg() {
  printf '%s\n' 'output:' '  points = "YES";' "  file_version = \"$1\";" 'input:' '  bylayer = "NO";' \
    '  dimexplode = "NO";' '  polyline = "NO";' '  polylinewid = "NONE";' '  textscale = 1.0;' \
    '  frozenlayers = "NOSHOW";' >"$run/run.cfg"
}
# lst DIRECTION TYPE FILE: the drawing list of one translation of model M.
lst() {
  printf '%s\n' 'config_file:' '  config_file_name = "run.cfg";' 'direction_trans:' "  dir = \"$1\";" \
    '  logfile = "run.log";' '  overwrite = "YES";' "  file_type = \"$2\";" 'translations:' \
    "  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"M\", \"$3\"};" >"$run/run.lst"
}
# outcome BUILD PROGRAM ARGS...: the program of BUILD run in $run; one
# checksum of its messages, exit code, log and every file under $run.
outcome() {
  local b="$1" p="$2" code=0
  shift 2
  (cd "$run" && KAVRO_STORE="$run/store" KAVRO_JOURNAL="$run/journal" KAVRO_MAX_ELEMENTS=4000000 \
    timeout 600 "$b/$p" "$@" >"$work/out.txt" 2>"$work/err.txt") || code=$?
  {
    echo "exit $code"
    md5sum "$work/out.txt" "$work/err.txt" | cut -d' ' -f1
    (cd "$run" && find . -type f ! -name '*.lock' | LC_ALL=C sort | xargs -r md5sum)
  } | md5sum | cut -d' ' -f1
}
# compare LABEL PROGRAM ARGS...: both builds' outcomes of one run, the
# run folder laid anew by $setup before each.
compare() {
  local label="$1" p="$2" x y
  shift 2
  $setup
  x="$(outcome "$before" "$p" "$@")"
  [ -z "$keep" ] || cp "$run/store/A/PROJ/DEMO/M.kvm" "$work/model.kvm" 2>/dev/null || rm -f "$work/model.kvm"
  $setup
  y="$(outcome "$after" "$p" "$@")"
  if [ "$x" = "$y" ]; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "DIFFER: $label"
  fi
}
# drawing FILE OUTPUTS: FILE read by both builds; with OUTPUTS=1 the model
# the first build filed is written back by both in each form.
drawing() {
  local f="$1" base type v
  setup="fresh $f" keep="${2:-}" compare "$f (input)" programs/zvdwg/zvdwg run.lst
  [ "${2:-}" = 1 ] && [ -s "$work/model.kvm" ] || return 0
  for form in "DXF 12 out.dxf" "DXF 13 out.dxf" "DWG 12 out.dwg" "DWG 13 out.dwg"; do
    read -r type v base <<<"$form"
    setup="written $v $type $base" keep="" compare "$f (output $type $v)" programs/zvdwg/zvdwg run.lst
  done
}
# written VERSION TYPE FILE: a run folder with the model filed and the
# list and configuration of its output.
written() {
  fresh
  cp "$work/model.kvm" "$run/store/A/PROJ/DEMO/M.kvm"
  cfg "$1"
  lst OUTPUT "$2" "$3"
}
# fresh [DRAWING]: an empty run folder; with DRAWING, the drawing where
# the list of its input names it, the list and the configuration.
fresh() {
  rm -rf "$run"
  mkdir -p "$run/zelvar/dxf" "$run/store/A/PROJ/DEMO" "$run/journal"
  [ -z "${1:-}" ] || {
    cp "$1" "$run/zelvar/dxf/"
    local base type
    base="$(basename "$1")"
    case "${base,,}" in *.dwg) type=DWG ;; *) type=DXF ;; esac
    cfg 12
    lst INPUT "$type" "$base"
  }
}

echo "before $before, after $after, $n entities; load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The benchmark's drawings.
gen="$work/gen"
mkdir -p "$gen"
"$after/bench/bench_dxfin" --write "$gen/bench.dxf" "$n" >/dev/null
"$after/bench/bench_dxfout" --store "$gen/out" "$n" >/dev/null
drawing "$gen/bench.dxf" 0
cp "$gen/out/store/A/PROJ/DEMO/BENCH.kvm" "$work/model.kvm"
for form in "DXF 12 bench12.dxf" "DXF 13 bench13.dxf" "DWG 12 bench12.dwg" "DWG 13 bench13.dwg"; do
  read -r type v base <<<"$form"
  setup="written $v $type $base" keep="" compare "bench store (output $type $v)" programs/zvdwg/zvdwg run.lst
  # Each written file read back: the after build's file, the same as the
  # before build's when the line above says nothing.
  written "$v" "$type" "$base"
  (cd "$run" && KAVRO_STORE="$run/store" KAVRO_MAX_ELEMENTS=4000000 "$after/programs/zvdwg/zvdwg" run.lst >/dev/null 2>&1) || true
  [ -s "$run/zelvar/dxf/$base" ] && cp "$run/zelvar/dxf/$base" "$gen/$base"
  [ ! -s "$gen/$base" ] || drawing "$gen/$base" 0
done
# zvndf: the store to NDF and the NDF back into a model.
ndfrun() {
  fresh
  cp "$work/model.kvm" "$run/store/A/PROJ/DEMO/M.kvm"
  cp "$root/examples/ndf/sample.cfg" "$run/ndf.cfg"
  printf '%s\n' "dir = \"$1\";" 'config_file_name = "ndf.cfg";' 'logfile = "run.log";' 'overwrite = "YES";' \
    "trans_list = \"A\" \"PROJ\" \"DEMO\" \"$2\" \"bench.ndf\";" >"$run/run.par"
  [ "$1" = output ] || cp "$gen/bench.ndf" "$run/bench.ndf"
}
cp "$gen/out/store/A/PROJ/DEMO/BENCH.kvm" "$work/model.kvm"
setup="ndfrun output M" keep="" compare "bench store (zvndf OUTPUT)" programs/zvndf/zvndf run.par
ndfrun output M
(cd "$run" && KAVRO_STORE="$run/store" KAVRO_JOURNAL="$run/journal" KAVRO_MAX_ELEMENTS=4000000 \
  "$after/programs/zvndf/zvndf" run.par >/dev/null 2>&1) || true
cp "$run/bench.ndf" "$gen/bench.ndf" 2>/dev/null || true
[ ! -s "$gen/bench.ndf" ] || setup="ndfrun input N" keep="" compare "bench NDF (zvndf INPUT)" programs/zvndf/zvndf run.par
examplendf() {
  fresh
  cp "$root/examples/ndf/input.ndf" "$root/examples/ndf/sample.cfg" "$run/"
  printf '%s\n' 'dir = "input";' 'config_file_name = "sample.cfg";' 'logfile = "run.log";' 'overwrite = "YES";' \
    'trans_list = "A" "PROJ" "DEMO" "N" "input.ndf";' >"$run/run.par"
}
setup=examplendf keep="" compare "examples/ndf/input.ndf (zvndf INPUT)" programs/zvndf/zvndf run.par
# The examples and the tests' fixtures, the sample DWG files among them
# (drawingfile/read/tests/samples), written back too.
while IFS= read -r f; do
  drawing "$f" 1
done < <(cd "$root" && find examples drawingfile dxf dwg programs input -path '*/build' -prune -o -type f \
  \( -iname '*.dxf' -o -iname '*.dwg' \) -print | LC_ALL=C sort | sed "s|^|$root/|")
# LibreCAD's drawings: every one read, every tenth written back.
if [ -d /usr/share/librecad ]; then
  i=0
  while IFS= read -r f; do
    drawing "$f" "$([ $((i % 10)) = 0 ] && echo 1 || echo 0)"
    i=$((i + 1))
  done < <(find /usr/share/librecad -type f -iname '*.dxf' | LC_ALL=C sort)
else
  echo "LibreCAD's drawings are not installed: not compared"
fi
echo "$same same, $differ differ; load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$differ" = 0 ]
