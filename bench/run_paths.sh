#!/usr/bin/env bash
# Every I/O path of both programs beside its floor and its peer, at N
# entities (default 1000000), in paired rounds:
#
#   bash bench/run_paths.sh [N ...]     ROUNDS=5 rounds (medians of them)
#                                       SPLINES=10000 (0 skips bench_spline)
#                                       DWG=1 (0 skips the DWG rows)
#                                       PEERS=2 (the peers run in the first
#                                       PEERS rounds; 0 skips them)
#                                       INSTR=1 (the whole processes and their
#                                       floors run once more in the first
#                                       round under callgrind: instructions)
#                                       FLOORCPU=1 (the CPU seconds each floor
#                                       is measured over)
#
# It builds the inputs once per N in a scratch folder in $TMPDIR (else
# /tmp; removed at the end, ZV_BENCH_KEEP=1 keeps it): a model store of N
# elements (bench_dxfout --store: lines, circles, arcs, points) and a
# version-12 DXF file of N entities (bench_dxfin --write: LINE, CIRCLE,
# ARC, TEXT, POLYLINE with eight vertices, INSERT).  Then each round runs
# every row's program, its floor and its peer one right after the other,
# so that each ratio is one of a pair taken under the same load.
#
# A floor reads the bytes its path reads and writes the bytes it writes,
# and does nothing else, over the same span as the path:
#
#   - a whole program (zvdwg, zvndf) against bench_floor, a whole process
#     that reads the program's input file in 1 MB pieces and writes the
#     bytes of the file the program wrote to a new file in pieces of
#     64000 bytes (synced where the program syncs: the model store's
#     filing and the NDF writer); the program timed by bench_cputime,
#     the floor by itself: its reads and writes done again until they
#     have taken FLOORCPU seconds of CPU (default 1), the figure its
#     process's start plus their mean (a floor takes a few hundredths of
#     a second, which one run measures in the clock's steps and the load
#     moves by its whole size);
#   - the DXF load alone against the plain read of the same file, both
#     timed inside bench_dxfin (the read repeated as the floors are);
#   - the model store's open and filing against the plain read of the
#     model file and the plain write (synced) of the filed copy's bytes,
#     all timed inside bench_store (the floors repeated likewise).
#
# The peers are outside programs doing the same job, black boxes already
# installed for the tests' judges: ezdxf (python3-ezdxf) writing the same
# entities as a release-12 DXF file and reading the input drawing into its
# document, and the DWG judge (scripts/judges, its node_modules installed)
# reading each DWG file into its reader's objects without their
# conversion.  Beside ezdxf the input drawing is also read by dime
# (bench_peer_dime, built where Debian's libdime-dev is installed), in
# every round, right after zvdwg INPUT, as the row "INPUT beside dime".
# No outside program here writes DWG, NDF or the model store's files:
# those rows have none.  The DWG rows, and the DXF 13 rows (the store's
# drawing written as a release-13 DXF file and read back), also give
# their ratio to the DXF 12 path of the same drawing in the same round.
#
# With INSTR=1 each whole-process row and its floor also run once under
# valgrind's callgrind, which counts the instructions they execute in user
# space: a count that does not move with the machine's load (the system's
# own work, the copies and the syncs, is not in it), so "x floor in
# instructions" can be compared between machines and runs where the CPU
# ratio cannot.  The rows timed inside one process have no count.
#
# CPU seconds (user and system) are the figure, as the machine is shared:
# wall seconds move with the load far more and are printed apart.  The
# load average (1 minute) is taken before every run and given beside each
# row (its range over the rounds), then the rows of bench/README.md's
# tables ready to paste and the checksums of every file written, to
# compare builds byte for byte.
#
# Builds and uses the optimised configuration, programs and benchmarks
# (bash scripts/build.sh release); ZV_BUILD names another build folder,
# used as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ -n "${ZV_BUILD:-}" ] || bash "$root/scripts/build.sh" release
build="$(cd "${ZV_BUILD:-$root/build/release}" && pwd)"
zvdwg="$build/programs/zvdwg/zvdwg"
zvndf="$build/programs/zvndf/zvndf"
b="$build/bench"
rounds="${ROUNDS:-5}"
splines="${SPLINES:-10000}"
dwg="${DWG:-1}"
peers="${PEERS:-2}"
instr="${INSTR:-0}"
floorcpu="${FLOORCPU:-1}"
need=("$zvdwg" "$zvndf" "$b/bench_dxfout" "$b/bench_dxfin" "$b/bench_floor" "$b/bench_store" "$b/bench_cputime")
[ "$splines" -le 0 ] || need+=("$b/bench_spline")
[ "$instr" = 0 ] || need+=(/usr/bin/valgrind)
for f in "${need[@]}"; do
  [ -x "$f" ] || { echo "missing $f (build the release preset first)" >&2; exit 2; }
done

# The peers that can be had: each is said to be missing, never installed.
ezdxf="" dwgjudge="" dime=""
if [ "$peers" -gt 0 ]; then
  if [ -x "$b/bench_peer_dime" ]; then
    dime="$b/bench_peer_dime"
  else
    echo "no dime peer: bench_peer_dime was not built (libdime-dev is not installed)" >&2
  fi
  if /usr/bin/python3 -c 'import ezdxf' 2>/dev/null; then
    ezdxf="$root/bench/floor/peer_ezdxf.py"
  else
    echo "no DXF peer: python3-ezdxf is not installed" >&2
  fi
  if [ "$dwg" != 0 ] && command -v node >/dev/null &&
    [ -d "$root/scripts/judges/node_modules/@mlightcad/libredwg-web" ]; then
    dwgjudge="$root/scripts/judges/dwg_judge.mjs"
  elif [ "$dwg" != 0 ]; then
    echo "no DWG peer: node or scripts/judges/node_modules is missing" >&2
  fi
fi
[ $# -gt 0 ] || set -- 1000000

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "nan" }'; }
load1() { cut -d' ' -f1 /proc/loadavg; }
# run FILE DIR CMD...: runs CMD in DIR under bench_cputime (the seconds to
# the microsecond, where /usr/bin/time gives 10 ms steps) and appends
# "wall cpu peakMB load" to FILE; 1 when CMD failed (its output's tail in
# $work/out.txt).
run() {
  local file="$1" dir="$2" load
  shift 2
  load="$(load1)"
  (cd "$dir" && "$b/bench_cputime" "$work/time" "$@" >"$work/out.txt" 2>&1) || return 1
  read -r wall user sys peak <"$work/time"
  awk -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" -v l="$load" \
    'BEGIN { printf "%f %f %f %s\n", w, u + s, p / 1024, l }' >>"$file"
  [ "$count" = 1 ] || return 0
  instructions "$file" "$dir" "$@"
}
# instructions FILE DIR CMD...: CMD once more under callgrind (it writes
# what the timed run wrote, so the files stay the same); its count of
# instructions goes to FILE.ir.
instructions() {
  local file="$1" dir="$2"
  shift 2
  (cd "$dir" && /usr/bin/valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" \
    >"$work/out.txt" 2>"$work/cg.txt") || return 1
  awk '/Collected :/ { print $NF }' "$work/cg.txt" >>"$file.ir"
  rm -f "$work/cg.out"
}
# timed NAME DIR CMD...: CMD as row NAME; a failure ends the script.
timed() {
  local name="$1"
  shift
  run "$rows/$name" "$@" && return 0
  echo "$name failed:" >&2
  tail -20 "$work/out.txt" >&2
  exit 1
}
# peer NAME DIR CMD...: CMD as the peer of row NAME; one that fails is
# said so and left out of its row, the run goes on.
peer() {
  local name="$1" count=0
  shift
  run "$rows/${name}_peer" "$@" || echo "peer $name failed (left out): $(tail -1 "$work/out.txt")" >&2
}
# floor NAME DIR ARGS...: bench_floor ARGS as the floor of row NAME,
# repeated in its process until it has taken $floorcpu seconds of CPU; its
# own figure of one run (the process's start and the repetitions' mean)
# goes to the row's file as "wall cpu 0 load reps", and under INSTR=1 the
# instructions of one repetition; the files it wrote go at once.
floor() {
  local name="$1" dir="$2" load
  shift 2
  load="$(load1)"
  if ! (cd "$dir" && "$b/bench_floor" -t "$floorcpu" "$@" >"$work/out.txt" 2>&1); then
    echo "${name}_floor failed:" >&2
    tail -20 "$work/out.txt" >&2
    exit 1
  fi
  awk -v l="$load" '$1 == "floor" { printf "%f %f 0 %s %d\n", $3, $2, l, $4 }' "$work/out.txt" >>"$rows/${name}_floor"
  if [ "$count" = 1 ] && ! instructions "$rows/${name}_floor" "$dir" "$b/bench_floor" -t 0 "$@"; then
    echo "${name}_floor failed under callgrind" >&2
    exit 1
  fi
  rm -f "$work"/floor.*
}
col() { awk -v c="$2" '{ print $c }' "$rows/$1" 2>/dev/null | median; }
# irs A B: A's instructions over B's, "-" where either was not counted.
irs() {
  [ -s "$rows/$1.ir" ] && [ -s "$rows/$2.ir" ] || { echo -; return; }
  paste -d' ' "$rows/$1.ir" "$rows/$2.ir" | awk '$2 > 0 { printf "%.2fx\n", $1 / $2; exit }'
}
# gir A: A's instructions in millions.
gir() { [ -s "$rows/$1.ir" ] && awk '{ printf "%.0fM\n", $1 / 1e6; exit }' "$rows/$1.ir" || echo -; }
# ratios A B: the paired rounds' ratios of A's CPU over B's (the rounds
# both ran): "median min max".
ratios() {
  paste -d' ' "$rows/$1" "$rows/$2" 2>/dev/null | awk 'NF >= 8 && $6 > 0 { print $2 / $6 }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR) printf "%.2f %.2f %.2f\n", v[int((NR + 1) / 2)], v[1], v[NR]; else print "- - -" }'
}
loads() { awk '{ print $4 }' "$rows/$1" | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'; }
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
  models="$store/A/PROJ/DEMO" kvm="$store/A/PROJ/DEMO/BENCH.kvm"
  mkdir -p "$store/A/PROJ/NDFIN"
  lists "$work/in" in INPUT DXF 12 in.dxf BENCHIN
  lists "$work/out" dwg12 OUTPUT DWG 12 bench12.dwg BENCH
  lists "$work/out" dwg13 OUTPUT DWG 13 bench13.dwg BENCH
  lists "$work/out" dxf13 OUTPUT DXF 13 bench13.dxf BENCH
  lists "$work/dwgin" dxf INPUT DXF 12 bench.dxf FROMDXF
  lists "$work/dwgin" dwg12 INPUT DWG 12 bench12.dwg FROMDWG12
  lists "$work/dwgin" dwg13 INPUT DWG 13 bench13.dwg FROMDWG13
  lists "$work/dwgin" dxf13 INPUT DXF 13 bench13.dxf FROMDXF13
  cp "$root/examples/ndf/sample.cfg" "$work/ndf/ndf.cfg"
  printf '%s\n' 'dir = "output";' 'config_file_name = "ndf.cfg";' 'logfile = "out.log";' \
    'overwrite = "YES";' 'trans_list = "A" "PROJ" "DEMO" "BENCH" "bench.ndf";' >"$work/ndf/out.par"
  printf '%s\n' 'dir = "input";' 'config_file_name = "ndf.cfg";' 'logfile = "in.log";' \
    'overwrite = "YES";' 'trans_list = "A" "PROJ" "NDFIN" "BENCH" "bench.ndf";' >"$work/ndf/in.par"
  lim=$((n * 3 + 1000))
  dxfin="$work/in/zelvar/dxf/in.dxf" outdir="$work/out/zelvar/dxf" dwgdir="$work/dwgin/zelvar/dxf"
  dwgmodels="$work/dwgin/store/A/PROJ/DEMO"
  for ((r = 0; r < rounds; r++)); do
    count=0
    [ "$instr" = 0 ] || [ "$r" -ne 0 ] || count=1
    echo "round $((r + 1)) of $rounds at $n entities, load average $(load1)" >&2
    export KAVRO_STORE="$store" KAVRO_MAX_ELEMENTS="$lim" KAVRO_JOURNAL="$work/ndf/journal"
    timed out "$work/out" "$zvdwg" list.txt
    floor out "$work" -r "$kvm" -w "$outdir/bench.dxf" "$work/floor.dxf"
    [ -z "$ezdxf" ] || [ "$r" -ge "$peers" ] || peer out "$work" /usr/bin/python3 "$ezdxf" write "$work/peer.dxf" "$n"
    rm -f "$work/peer.dxf"
    timed dxf13out "$work/out" "$zvdwg" dxf13.lst
    floor dxf13out "$work" -r "$kvm" -w "$outdir/bench13.dxf" "$work/floor.dxf"
    cp "$outdir/bench13.dxf" "$dwgdir/"
    KAVRO_STORE="$work/dwgin/store" timed dxf13in "$work/dwgin" "$zvdwg" dxf13.lst
    floor dxf13in "$work" -r "$dwgdir/bench13.dxf" -w "$dwgmodels/FROMDXF13.kvm" "$work/floor.kvm" -s
    if [ "$dwg" != 0 ]; then
      timed dwg12out "$work/out" "$zvdwg" dwg12.lst
      floor dwg12out "$work" -r "$kvm" -w "$outdir/bench12.dwg" "$work/floor.dwg"
      timed dwg13out "$work/out" "$zvdwg" dwg13.lst
      floor dwg13out "$work" -r "$kvm" -w "$outdir/bench13.dwg" "$work/floor.dwg"
      cp "$outdir/bench.dxf" "$outdir/bench12.dwg" "$outdir/bench13.dwg" "$dwgdir/"
      KAVRO_STORE="$work/dwgin/store" timed dxfin_s "$work/dwgin" "$zvdwg" dxf.lst
      floor dxfin_s "$work" -r "$dwgdir/bench.dxf" -w "$dwgmodels/FROMDXF.kvm" "$work/floor.kvm" -s
      for v in 12 13; do
        KAVRO_STORE="$work/dwgin/store" timed dwg${v}in "$work/dwgin" "$zvdwg" dwg$v.lst
        floor dwg${v}in "$work" -r "$dwgdir/bench$v.dwg" -w "$dwgmodels/FROMDWG$v.kvm" "$work/floor.kvm" -s
        [ -z "$dwgjudge" ] || [ "$r" -ge "$peers" ] ||
          peer dwg${v}in "$work" node "$dwgjudge" --types "$dwgdir/bench$v.dwg"
      done
    fi
    KAVRO_STORE="$work/in/store" timed in "$work/in" "$zvdwg" in.lst
    [ -z "$dime" ] || peer indime "$work" "$dime" "$dxfin"
    floor in "$work" -r "$dxfin" -w "$work/in/store/A/PROJ/DEMO/BENCHIN.kvm" "$work/floor.kvm" -s
    [ -z "$ezdxf" ] || [ "$r" -ge "$peers" ] || peer in "$work" /usr/bin/python3 "$ezdxf" read "$dxfin"
    # The DXF load alone and its floor, CPU seconds inside the one
    # process (the load once, the read the mean of a second's reads),
    # peak of the whole.
    l="$(load1)"
    BENCH_FLOOR_CPU="$floorcpu" BENCH_DXFIN_FILE="$dxfin" "$b/bench_dxfin" >"$work/load.txt" 2>&1
    awk -v l="$l" '/load through hook/ { wl = $4 } /plain read/ { wr = $3 }
      /CPU seconds/ { cr = $4; cl = $10 }
      /peak memory/ { for (i = 1; i < NF; i++) if ($i == "memory") p = $(i + 1) }
      END { print wl, cl, p, l >> R "/load"; print wr, cr, 0, l >> R "/load_floor" }' \
      R="$rows" "$work/load.txt"
    timed ndfout "$work/ndf" "$zvndf" out.par
    floor ndfout "$work" -r "$kvm" -w "$work/ndf/bench.ndf" "$work/floor.ndf" -s
    timed ndfin "$work/ndf" "$zvndf" in.par
    floor ndfin "$work" -r "$work/ndf/bench.ndf" -w "$store/A/PROJ/NDFIN/BENCH.kvm" "$work/floor.kvm" -s
    l="$(load1)"
    BENCH_FLOOR_CPU="$floorcpu" count=0 timed store "$work" "$b/bench_store" "$store" PROJ DEMO BENCH BCOPY
    # open W s, file W s, N elements, cpu OPEN FILE floor cpu READ WRITE (R reads, W writes)
    read -r _ open _ _ file _ _ _ _ open_cpu file_cpu _ _ read_cpu write_cpu _ <"$work/out.txt"
    peak="$(tail -1 "$rows/store" | cut -d' ' -f3)"
    echo "$open $open_cpu $peak $l" >>"$rows/open"
    echo "$file $file_cpu $peak $l" >>"$rows/file"
    echo "0 $read_cpu 0 $l" >>"$rows/open_floor"
    echo "0 $write_cpu 0 $l" >>"$rows/file_floor"
    if [ "$splines" -gt 0 ]; then
      "$b/bench_spline" "$splines" >"$work/spline.txt" 2>&1 ||
        { echo "bench_spline failed:" >&2; tail -5 "$work/spline.txt" >&2; exit 1; }
      awk -v l="$(load1)" '/whole run/ { print $5, l }' "$work/spline.txt" >>"$rows/spline"
    fi
  done
  dxf="$outdir/bench.dxf" ndf="$work/ndf/bench.ndf"
  echo
  echo "== $n entities, $rounds rounds (inputs: model file $(mb "$kvm") MB, DXF to read $(mb "$dxfin") MB;" \
    "written: DXF $(mb "$dxf") MB, NDF $(mb "$ndf") MB$([ "$dwg" = 0 ] || echo ", DWG R12 $(mb "$outdir/bench12.dwg") MB, R13 $(mb "$outdir/bench13.dwg") MB"))"
  printf '%-22s %9s %9s %-20s %9s %-20s %9s  %-11s %8s %s\n' path project floor "x floor (range)" peer \
    "peer / project" "peak/file" "load" instr "x floor in instr"
  md="$work/rows.md"
  printf '%s\n' "| path | project | floor | x floor, median (range) | peer | peer / project | peak / file |" \
    "instructions | x floor in instructions | load |" | paste -sd' ' >"$md"
  echo "|---|---|---|---|---|---|---|---|---|---|" >>"$md"
  # line NAME LABEL FILE-MB README-LABEL: the row, and the README's form of
  # it in $md.
  line() {
    local p f q med lo hi pm plo phi peer peak
    p="$(col "$1" 2)"
    f="$(col "$1_floor" 2)"
    read -r med lo hi < <(ratios "$1" "$1_floor")
    peer="-" pm="-"
    if [ -s "$rows/$1_peer" ]; then
      q="$(col "$1_peer" 2)"
      peer="$(printf '%.3fs' "$q")"
      read -r pm plo phi < <(ratios "$1_peer" "$1")
      pm="${pm}x (${plo}-${phi})"
    fi
    peak="$(awk -v m="$(col "$1" 3)" -v s="$3" 'BEGIN { print (s > 0 ? m / s : 0) }')"
    printf '%-22s %8.3fs %8.4fs %6sx (%s-%s) %9s %-20s %8.2fx  %-11s %8s %s\n' "$2" "$p" "$f" "$med" "$lo" "$hi" \
      "$peer" "$pm" "$peak" "$(loads "$1")" "$(gir "$1")" "$(irs "$1" "$1_floor")"
    awk -v label="$4" -v p="$p" -v f="$f" -v med="$med" -v lo="$lo" -v hi="$hi" -v peer="${q:-}" -v pm="${pm% (*}" \
      -v plo="${plo:-}" -v phi="${phi:-}" -v peak="$peak" -v load="$(loads "$1")" -v ir="$(gir "$1")" \
      -v irf="$(irs "$1" "$1_floor")" '
      function two(v) { return v >= 10 ? sprintf("%.0f", v) : v >= 1 ? sprintf("%.1f", v) : sprintf("%.2f", v) }
      function secs(v) { return v >= 0.1 ? sprintf("%.2f s", v) : sprintf("%.3g s", v) }
      function grouped(v, s) { s = sprintf("%.0f", v); while (s ~ /[0-9][0-9][0-9][0-9]/) sub(/[0-9][0-9][0-9]($|,)/, ",&", s); return s }
      BEGIN {
        x = med == "-" ? "" : two(med) " x (" two(lo) "-" two(hi) ")"
        pr = peer == "" ? "" : secs(peer)
        pp = peer == "" ? "" : two(pm) " x (" two(plo) "-" two(phi) ")"
        i = ir == "-" ? "" : grouped(ir + 0) " M"
        xi = irf == "-" ? "" : grouped(irf + 0) " x"
        printf "| %s | %s | %s | %s | %s | %s | %.2f x | %s | %s | %s |\n", label, secs(p), secs(f), x, pr, pp, peak, i, xi, load
      }' >>"$md"
  }
  line out "zvdwg OUTPUT" "$(mb "$dxf")" "zvdwg OUTPUT ($(mb "$dxf") MB DXF 12 written)"
  line dxf13out "  -> DXF 13" "$(mb "$outdir/bench13.dxf")" "zvdwg OUTPUT -> DXF 13 ($(mb "$outdir/bench13.dxf") MB)"
  if [ "$dwg" != 0 ]; then
    line dwg12out "  -> DWG R12" "$(mb "$outdir/bench12.dwg")" "zvdwg OUTPUT -> DWG R12 ($(mb "$outdir/bench12.dwg") MB)"
    line dwg13out "  -> DWG R13" "$(mb "$outdir/bench13.dwg")" "zvdwg OUTPUT -> DWG R13 ($(mb "$outdir/bench13.dwg") MB)"
  fi
  line in "zvdwg INPUT" "$(mb "$dxfin")" "zvdwg INPUT ($(mb "$dxfin") MB DXF 12 read)"
  # The same runs beside dime's, which ran right after each of them.
  if [ -s "$rows/indime_peer" ]; then
    cp "$rows/in" "$rows/indime"
    cp "$rows/in_floor" "$rows/indime_floor"
    [ ! -s "$rows/in.ir" ] || cp "$rows/in.ir" "$rows/indime.ir"
    [ ! -s "$rows/in_floor.ir" ] || cp "$rows/in_floor.ir" "$rows/indime_floor.ir"
    line indime "INPUT beside dime" "$(mb "$dxfin")" "zvdwg INPUT beside dime (the same runs)"
  fi
  # The peer of the DXF load is the same read of the same file.
  [ ! -s "$rows/in_peer" ] || cp "$rows/in_peer" "$rows/load_peer"
  line load "DXF load alone" "$(mb "$dxfin")" 'DXF load alone (in `bench_dxfin`)'
  if [ "$dwg" != 0 ]; then
    line dxfin_s "INPUT of DXF 12 out" "$(mb "$dwgdir/bench.dxf")" "zvdwg INPUT of the DXF 12 output ($(mb "$dwgdir/bench.dxf") MB)"
  fi
  line dxf13in "INPUT of DXF 13 out" "$(mb "$dwgdir/bench13.dxf")" "zvdwg INPUT of the DXF 13 output ($(mb "$dwgdir/bench13.dxf") MB)"
  if [ "$dwg" != 0 ]; then
    line dwg12in "INPUT of DWG R12" "$(mb "$dwgdir/bench12.dwg")" "zvdwg INPUT of DWG R12"
    line dwg13in "INPUT of DWG R13" "$(mb "$dwgdir/bench13.dwg")" "zvdwg INPUT of DWG R13"
  fi
  line ndfout "zvndf OUTPUT" "$(mb "$ndf")" "zvndf OUTPUT ($(mb "$ndf") MB NDF written)"
  line ndfin "zvndf INPUT" "$(mb "$ndf")" "zvndf INPUT (the same NDF read)"
  line open "store open" "$(mb "$kvm")" "model store open ($(mb "$kvm") MB, in \`bench_store\`)"
  line file "store filing" "$(mb "$kvm")" 'model store filing (in `bench_store`)'
  echo "(CPU seconds, user and system, medians; x floor: the median of the paired rounds' ratios and"
  echo " their range; peer / project likewise over the rounds the peer ran.  Floors: the bytes read"
  echo " and written by bench_floor, whole processes; the DXF load and the store's open and filing"
  echo " against the plain read or write inside their own process.  Peak memory of the whole process"
  echo " over the file read or written.  Load: the 1-minute load average before the runs.  Peers:" \
    "${ezdxf:+ezdxf (DXF write and read)}${ezdxf:+${dwgjudge:+, }}${dwgjudge:+the DWG judge (DWG read)}${dime:+, dime (DXF read)}$([ -n "$ezdxf$dwgjudge$dime" ] || echo none run))"
  if [ "$dwg" != 0 ]; then
    for p in "dwg12out out DWG R12 output" "dwg13out out DWG R13 output" "dwg12in dxfin_s DWG R12 input" \
      "dwg13in dxfin_s DWG R13 input" "dxf13out out DXF 13 output" "dxf13in dxfin_s DXF 13 input"; do
      read -r a c what <<<"$p"
      read -r med lo hi < <(ratios "$a" "$c")
      echo "$what against the DXF 12 path of the same drawing, same rounds: ${med}x ($lo-$hi)$([ ! -s "$rows/$a.ir" ] || echo ", in instructions $(irs "$a" "$c")")"
    done
  fi
  echo "floors: each run's figure the mean of as many repetitions in its process as took $floorcpu s of CPU" \
    "($(cat "$rows"/*_floor | awk 'NF >= 5 { print $5 }' | sort -n | sed -n '1p;$p' | paste -sd-)" \
    "repetitions a run; the DXF load's and the store's floors likewise inside their process)"
  printf 'wall seconds, medians: zvdwg OUTPUT %.2f, INPUT %.2f, zvndf OUTPUT %.2f, INPUT %.2f\n' "$(col out 1)" \
    "$(col in 1)" "$(col ndfout 1)" "$(col ndfin 1)"
  printf 'peak MB, medians: zvdwg OUTPUT %.0f, INPUT %.0f, DXF load %.0f, zvndf OUTPUT %.0f, INPUT %.0f%s\n' \
    "$(col out 3)" "$(col in 3)" "$(col load 3)" "$(col ndfout 3)" "$(col ndfin 3)" \
    "$([ "$dwg" = 0 ] || printf ', DWG R12 out %.0f, R13 out %.0f, R12 in %.0f, R13 in %.0f' "$(col dwg12out 3)" \
      "$(col dwg13out 3)" "$(col dwg12in 3)" "$(col dwg13in 3)")"
  [ -s "$rows/out_peer" ] && echo "peak MB of the peers: ezdxf write $(col out_peer 3), read $(col in_peer 3)"
  [ -s "$rows/indime_peer" ] && echo "peak MB of dime reading: $(col indime_peer 3)"
  [ -s "$rows/spline" ] && echo "SPLINE input: $(median <"$rows/spline") splines/s (bench_spline $splines, CPU, median of $rounds; load $(awk '{ print $2 }' "$rows/spline" | sort -g | sed -n '1p;$p' | paste -sd-))"
  echo "rows for bench/README.md:"
  cat "$md"
  echo "checksums:"
  (cd "$work" && md5sum out/zelvar/dxf/bench.dxf ndf/bench.ndf out/store/A/PROJ/DEMO/BCOPY.kvm \
    out/store/A/PROJ/NDFIN/*.kvm in/store/A/PROJ/DEMO/*.kvm out/zelvar/dxf/bench13.dxf | sed 's/^/  /')
  if [ "$dwg" != 0 ]; then
    (cd "$work" && md5sum out/zelvar/dxf/bench12.dwg out/zelvar/dxf/bench13.dwg | sed 's/^/  /')
  fi
  (cd "$work" && md5sum dwgin/store/A/PROJ/DEMO/*.kvm | sed 's/^/  /')
  cd "$root"
  [ -n "${ZV_BENCH_KEEP:-}" ] && echo "kept: $work" || { rm -rf "$work"; trap - EXIT; }
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
