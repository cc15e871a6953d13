#!/usr/bin/env bash
# Every I/O path of both programs beside its floor and its peer, at N
# entities (default 1000000), in paired rounds:
#
#   bash bench/run_paths.sh [N ...]     ROUNDS=5 rounds (medians of them)
#                                       SPLINES=10000 (0 skips bench_spline)
#                                       DWG=1 (0 skips the DWG rows)
#                                       PEERS=1 (0 skips the peers)
#                                       VRML=0 (1 also lists dime's dxf2vrml)
#
# It builds the inputs once per N in a scratch folder (removed at the end;
# ZV_BENCH_KEEP=1 keeps it): a model store of N elements (bench_dxfout
# --store: lines, circles, arcs, points) and a version-12 DXF file of N
# entities (bench_dxfin --write: LINE, CIRCLE, ARC, TEXT, POLYLINE with
# eight vertices, INSERT).  Then each round runs every row's program, its
# floor and its peer one right after the other, so that each ratio is one
# of a pair taken under the same load:
#
#   row              project                      floor (peer)
#   zvdwg OUTPUT     the store's model to DXF 12  bench_dxfout --floor (the same bytes)
#                                                 (dxflib: bench_peer_dxflib)
#   -> DWG R12, R13  the same model to DWG        the DXF 12 output of the round
#   zvdwg INPUT      the DXF file to models       bench_floor dxfread
#                                                 (dime: bench_peer_dime, the read alone)
#   DXF load         the same file into a drawing bench_dxfin's own tokenizer, both
#                    database alone (bench_dxfin) CPU seconds inside the one process
#   INPUT DWG R12,   the DWG files written above  the DXF 12 written above, read the
#   R13              to models                    same way (zvdwg INPUT)
#   zvndf OUTPUT     the store's model to NDF     bench_floor copy (the NDF's lines written)
#   zvndf INPUT      that NDF file to a model     bench_floor lines
#   store open       the model file read          bench_floor lines
#   store filing     the model filed              bench_floor copy
#                    (both CPU seconds inside bench_store)
#
# and bench_spline once per round (SPLINE entities a second).  Programs run
# under /usr/bin/time: CPU seconds (user and system) are the main figure,
# as the machine is shared (wall seconds move with the load far more and
# are printed apart), with the peak memory over the file read or written.
# The table gives per row the medians of the project, the floor and the
# peer, the median of the paired rounds' ratios with their range, the
# goal and whether the median meets it; the load average is taken before
# every round.  Then the checksums of every file written, to compare
# builds byte for byte.  The peers are Debian's (libdime-dev, libdxflib-dev;
# benchmarks only): when one is missing and the script runs as root it
# installs it and builds its program, else it is skipped and said so.
#
# Uses the optimised build (cmake --preset release && cmake --build
# --preset release); ZV_BUILD names another build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZV_BUILD:-$root/build/release}"
zvdwg="$build/programs/zvdwg/zvdwg"
zvndf="$build/programs/zvndf/zvndf"
b="$build/bench"
rounds="${ROUNDS:-5}"
splines="${SPLINES:-10000}"
dwg="${DWG:-1}"
for f in "$zvdwg" "$zvndf" "$b/bench_dxfout" "$b/bench_dxfin" "$b/bench_floor" "$b/bench_store" \
  "$b/bench_spline" /usr/bin/time; do
  [ -x "$f" ] || { echo "missing $f (build the release preset first)" >&2; exit 2; }
done

# peer PACKAGE TARGET: the peer's program, installed and built when it is
# missing and we may; empty when it cannot be had.
peer() {
  local pkg="$1" target="$2"
  if [ ! -x "$b/$target" ] && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
      apt-get install -y -q "$pkg" >/dev/null 2>&1 || true
    [ -z "${ZV_BUILD:-}" ] && (cd "$root" && cmake --preset release >/dev/null &&
      cmake --build --preset release --target "$target" >/dev/null 2>&1) || true
  fi
  [ -x "$b/$target" ] && echo "$b/$target" || true
}
dime="" dxflib="" vrml=""
if [ "${PEERS:-1}" != 0 ]; then
  dime="$(peer libdime-dev bench_peer_dime)"
  dxflib="$(peer libdxflib-dev bench_peer_dxflib)"
  [ "${VRML:-0}" = 0 ] || vrml="$(command -v dxf2vrml || true)"
fi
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
# ratios A B C: the paired rounds' ratios of column C of A over B:
# "median min max".
ratios() {
  paste "$rows/$1" "$rows/$2" 2>/dev/null | awk -v c="$3" '{ print $c / $(c + 3) }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR) printf "%.2f %.2f %.2f\n", v[int((NR + 1) / 2)], v[1], v[NR]; else print "nan nan nan" }'
}
mb() { awk -v s="$(stat -c %s "$1" 2>/dev/null || echo 0)" 'BEGIN { printf "%.1f", s / 1e6 }'; }
# lists DIR NAME DIRECTION TYPE VERSION FILE MODEL: a drawing list and its
# configuration.
lists() {
  local cfg="$2.cfg"
  if [ "$3" = OUTPUT ]; then
    printf 'output:\n  points = "YES";\n  file_version = "%s";\n' "$5" >"$1/$cfg"
  else
    printf '%s\n' 'input:' '  bylayer = "NO";' '  dimexplode = "NO";' '  polyline = "NO";' \
      '  polylinewid = "NONE";' '  textscale = 1.0;' '  frozenlayers = "NOSHOW";' >"$1/$cfg"
  fi
  printf '%s\n' 'config_file:' "  config_file_name = \"$cfg\";" 'direction_trans:' "  dir = \"$3\";" \
    "  logfile = \"$2.log\";" '  overwrite = "YES";' "  file_type = \"$4\";" 'translations:' \
    "  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"$7\", \"$6\"};" >"$1/$2.lst"
}

loads=()
scratch="${TMPDIR:-/tmp}"   # each N's folder; TMPDIR is pointed into it below
echo "commit $(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD || echo ' (with changes)'), build $build, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
for n in "$@"; do
  work="$(mktemp -d "$scratch/zv_paths_XXXXXX")"
  [ -n "${ZV_BENCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
  rows="$work/rows"
  mkdir -p "$rows" "$work/in/zelvar/dxf" "$work/in/store/A/PROJ/DEMO" "$work/ndf/journal" "$work/tmp" \
    "$work/dwgin/zelvar/dxf" "$work/dwgin/store/A/PROJ/DEMO"
  export TMPDIR="$work/tmp"
  "$b/bench_dxfout" --store "$work/out" "$n" >/dev/null
  "$b/bench_dxfin" --write "$work/in/zelvar/dxf/in.dxf" "$n" >/dev/null
  store="$work/out/store"
  mkdir -p "$store/A/PROJ/NDFIN"
  lists "$work/in" in INPUT DXF 12 in.dxf BENCHIN
  lists "$work/out" dwg12 OUTPUT DWG 12 bench12.dwg BENCH
  lists "$work/out" dwg13 OUTPUT DWG 13 bench13.dwg BENCH
  lists "$work/dwgin" dxf INPUT DXF 12 bench.dxf FROMDXF
  lists "$work/dwgin" dwg12 INPUT DWG 12 bench12.dwg FROMDWG12
  lists "$work/dwgin" dwg13 INPUT DWG 13 bench13.dwg FROMDWG13
  cp "$root/examples/ndf/sample.cfg" "$work/ndf/ndf.cfg"
  printf '%s\n' 'dir = "output";' 'config_file_name = "ndf.cfg";' 'logfile = "out.log";' \
    'overwrite = "YES";' 'trans_list = "A" "PROJ" "DEMO" "BENCH" "bench.ndf";' >"$work/ndf/out.par"
  printf '%s\n' 'dir = "input";' 'config_file_name = "ndf.cfg";' 'logfile = "in.log";' \
    'overwrite = "YES";' 'trans_list = "A" "PROJ" "NDFIN" "BENCH" "bench.ndf";' >"$work/ndf/in.par"
  lim=$((n * 3 + 1000))
  dxfin="$work/in/zelvar/dxf/in.dxf" outdir="$work/out/zelvar/dxf"
  for ((r = 0; r < rounds; r++)); do
    loads+=("$(cut -d' ' -f1 /proc/loadavg)")
    export KAVRO_STORE="$store" KAVRO_MAX_ELEMENTS="$lim" KAVRO_JOURNAL="$work/ndf/journal"
    timed out "$work/out" "$zvdwg" list.txt
    timed out_floor "$work" "$b/bench_dxfout" --floor "$work/out" "$n"
    [ -z "$dxflib" ] || timed out_peer "$work" "$dxflib" "$work/peer.dxf" "$n"
    if [ "$dwg" != 0 ]; then
      timed dwg12out "$work/out" "$zvdwg" dwg12.lst
      timed dwg13out "$work/out" "$zvdwg" dwg13.lst
      tail -1 "$rows/out" >>"$rows/dwg12out_floor"
      tail -1 "$rows/out" >>"$rows/dwg13out_floor"
      cp "$outdir/bench.dxf" "$outdir/bench12.dwg" "$outdir/bench13.dwg" "$work/dwgin/zelvar/dxf/"
      KAVRO_STORE="$work/dwgin/store" timed dxfin_s "$work/dwgin" "$zvdwg" dxf.lst
      KAVRO_STORE="$work/dwgin/store" timed dwg12in "$work/dwgin" "$zvdwg" dwg12.lst
      KAVRO_STORE="$work/dwgin/store" timed dwg13in "$work/dwgin" "$zvdwg" dwg13.lst
      tail -1 "$rows/dxfin_s" >>"$rows/dwg12in_floor"
      tail -1 "$rows/dxfin_s" >>"$rows/dwg13in_floor"
    fi
    KAVRO_STORE="$work/in/store" timed in "$work/in" "$zvdwg" in.lst
    timed in_floor "$work" "$b/bench_floor" dxfread "$dxfin"
    [ -z "$dime" ] || timed in_peer "$work" "$dime" "$dxfin"
    [ -z "$vrml" ] || timed in_vrml "$work" "$vrml" "$dxfin" -o /dev/null
    BENCH_DXFIN_FILE="$dxfin" "$b/bench_dxfin" >"$work/load.txt" 2>&1
    # The load and its tokenizer, CPU seconds inside the one process (an
    # older bench_dxfin without that line: wall seconds), peak of the whole.
    awk '/load through hook/ { wl = $4 } /minimal tokenizer/ { wt = $3 }
      /CPU seconds/ { ct = $4; cl = $7 }
      /peak memory/ { for (i = 1; i < NF; i++) if ($i == "memory") p = $(i + 1) }
      END { if (ct == "") { ct = wt; cl = wl } print wl, cl, p >> R "/load"; print wt, ct, 0 >> R "/load_floor" }' \
      R="$rows" "$work/load.txt"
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
  dxf="$outdir/bench.dxf" ndf="$work/ndf/bench.ndf" kvm="$store/A/PROJ/DEMO/BENCH.kvm"
  echo
  echo "== $n entities, $rounds rounds (inputs: model file $(mb "$kvm") MB, DXF to read $(mb "$dxfin") MB;" \
    "written: DXF $(mb "$dxf") MB, NDF $(mb "$ndf") MB$([ "$dwg" = 0 ] || echo ", DWG R12 $(mb "$outdir/bench12.dwg") MB, R13 $(mb "$outdir/bench13.dwg") MB"))"
  printf '%-18s %9s %9s %9s %-20s %9s  %s\n' path project floor peer "ratio (range)" "peak/file" goal
  # line NAME LABEL COLUMN FILE-MB MAX-RATIO [PEER-FACTOR]: the row; the
  # goal is met when the median of the paired ratios is at most MAX-RATIO
  # and, with a PEER-FACTOR, the project's median CPU at most the peer's
  # over that factor.
  line() {
    local p f q rr med lo hi goal
    p="$(col "$1" "$3")"
    f="$(col "$1_floor" "$3")"
    q="-"
    [ -s "$rows/$1_peer" ] && q="$(col "$1_peer" "$3")"
    read -r med lo hi < <(ratios "$1" "$1_floor" "$3")
    goal="$(awk -v m="$med" -v x="$5" -v k="${6:-}" -v p="$p" -v q="$q" 'BEGIN {
      g = "<= " x "x: " (m <= x ? "met" : "not met")
      if (k != "") g = g sprintf("; %s faster than the peer: %s (%.2fx)", k "x", q == "-" ? "no peer" : (p * k <= q ? "met" : "not met"), q == "-" ? 0 : q / p)
      print g }')"
    printf '%-18s %8.3fs %8.3fs %9s %6.2fx (%s-%s) %8.2fx  %s\n' "$2" "$p" "$f" \
      "$([ "$q" = - ] && echo - || printf '%.3fs' "$q")" "$med" "$lo" "$hi" \
      "$(awk -v m="$(col "$1" 3)" -v s="$4" 'BEGIN { print (s > 0 ? m / s : 0) }')" "$goal"
  }
  line out "zvdwg OUTPUT" 2 "$(mb "$dxf")" 2
  if [ "$dwg" != 0 ]; then
    line dwg12out "  -> DWG R12" 2 "$(mb "$outdir/bench12.dwg")" 1.2
    line dwg13out "  -> DWG R13" 2 "$(mb "$outdir/bench13.dwg")" 1.2
  fi
  line in "zvdwg INPUT" 2 "$(mb "$dxfin")" 4 2
  line load "DXF load" 2 "$(mb "$dxfin")" 3
  if [ "$dwg" != 0 ]; then
    line dwg12in "INPUT of DWG R12" 2 "$(mb "$work/dwgin/zelvar/dxf/bench12.dwg")" 1.0
    line dwg13in "INPUT of DWG R13" 2 "$(mb "$work/dwgin/zelvar/dxf/bench13.dwg")" 1.0
  fi
  line ndfout "zvndf OUTPUT" 2 "$(mb "$ndf")" 1.5
  line ndfin "zvndf INPUT" 2 "$(mb "$ndf")" 4
  line open "store open" 2 "$(mb "$kvm")" 3
  line file "store filing" 2 "$(mb "$kvm")" 3
  echo "(CPU seconds, user and system, medians; ratio: median of the paired rounds' ratios and their"
  echo " range.  Floors: OUTPUT bench_dxfout --floor; DWG output the DXF 12 output and DWG input the"
  echo " DXF 12 input of the same drawing; INPUT bench_floor dxfread; DXF load bench_dxfin's tokenizer"
  echo " in the same process; zvndf and the store bench_floor lines / copy.  Peak memory of the whole"
  echo " process over the file read or written.  Peers: ${dxflib:+dxflib (OUTPUT) }${dime:+dime reading alone (INPUT)}$([ -n "$dxflib$dime" ] || echo none run))"
  [ -s "$rows/in_vrml" ] && echo "listed, not counted: dime dxf2vrml (reads and converts to VRML) $(col in_vrml 2) s CPU"
  printf 'wall seconds, medians: zvdwg OUTPUT %s, INPUT %s, zvndf OUTPUT %s, INPUT %s\n' "$(col out 1)" \
    "$(col in 1)" "$(col ndfout 1)" "$(col ndfin 1)"
  printf 'peak MB, medians: zvdwg OUTPUT %s, INPUT %s, DXF load %s, zvndf OUTPUT %s, INPUT %s%s\n' \
    "$(col out 3)" "$(col in 3)" "$(col load 3)" "$(col ndfout 3)" "$(col ndfin 3)" \
    "$([ "$dwg" = 0 ] || echo ", DWG R12 out $(col dwg12out 3), R13 out $(col dwg13out 3), R12 in $(col dwg12in 3), R13 in $(col dwg13in 3)")"
  [ -s "$rows/spline" ] && echo "SPLINE input: $(median <"$rows/spline") splines/s (bench_spline $splines, median of $rounds; goal >= 1500/s)"
  echo "load average (1 min) before each round: ${loads[*]}"
  echo "checksums:"
  (cd "$work" && md5sum out/zelvar/dxf/bench.dxf ndf/bench.ndf out/store/A/PROJ/DEMO/BCOPY.kvm \
    out/store/A/PROJ/NDFIN/*.kvm in/store/A/PROJ/DEMO/*.kvm | sed 's/^/  /')
  if [ "$dwg" != 0 ]; then
    (cd "$work" && md5sum out/zelvar/dxf/bench12.dwg out/zelvar/dxf/bench13.dwg dwgin/store/A/PROJ/DEMO/*.kvm |
      sed 's/^/  /')
  fi
  cd "$root"
  loads=()
  [ -n "${ZV_BENCH_KEEP:-}" ] && echo "kept: $work" || { rm -rf "$work"; trap - EXIT; }
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
