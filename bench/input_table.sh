#!/usr/bin/env bash
# zvdwg INPUT of the four kinds of drawing file, two builds side by side,
# beside dime reading the same DXF 12 file in the same minutes:
#
#   bash bench/input_table.sh BEFORE AFTER [N ...]   (build folders; N 100000)
#        ROUNDS=3 (paired rounds)  INSTR=1 (one more run of each under
#        callgrind: instructions; 0 skips it)  BLOCKS="1 999" (the
#        drawings per N, by their number of blocks)
#
# The drawings, per N and number of blocks B: for one block, the
# benchmark's version-12 drawing (bench_dxfin --write: LINE, CIRCLE, ARC,
# TEXT, POLYLINE, INSERT of its one block), and the store of bench_dxfout
# --store written by AFTER's zvdwg as DXF 13, DWG R12 and DWG R13.  For
# more blocks (at most 999, so that one model holds their details), the
# same version-12 drawing with its block made B blocks of its two LINEs,
# its INSERTs placing them in turn (each one placed where N is 6 B or
# more), and the model AFTER's zvdwg files of it written by AFTER's zvdwg
# as DXF 13, DWG R12 and DWG R13.  Each round runs, for each file,
# BEFORE's zvdwg, AFTER's, and for the DXF 12 file dime's reader
# (bench_peer_dime of AFTER, where built) one right after the other, so
# that each ratio is one of runs taken under the same load.  A run's
# figures come from /usr/bin/time: user and system seconds, minor page
# faults, peak memory; the load is the 1-minute load average before it.
# Printed: one table per drawing, one row per file and build, medians of
# the rounds (the load as its range), the instructions of the callgrind
# run, and the CPU ratio AFTER over BEFORE and over dime (median and range
# of the rounds' ratios); the models filed by both builds are compared by
# checksum.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: input_table.sh BEFORE AFTER [N ...]" >&2; exit 2; }
before="$(cd "$1" && pwd)" after="$(cd "$2" && pwd)"
shift 2
[ $# -gt 0 ] || set -- 100000
rounds="${ROUNDS:-3}" instr="${INSTR:-1}" blocks="${BLOCKS:-1 999}"
dime="$after/bench/bench_peer_dime"
[ -x "$dime" ] || { echo "no dime peer: bench_peer_dime was not built (libdime-dev is not installed)" >&2; dime=""; }
load1() { cut -d' ' -f1 /proc/loadavg; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "nan" }'; }
range() { sort -g | sed -n '1p;$p' | paste -sd-; }
# manyblocks B FILE: the benchmark's version-12 drawing in FILE with its one
# block (MARK) made B blocks MARK000 ... (new handles from the header's
# $HANDSEED on, the seed moved past them), its INSERTs naming them in turn.
manyblocks() {
  awk -v nb="$1" '
    function hexv(h,  i, v) {
      v = 0
      h = toupper(h)
      gsub(/ /, "", h)
      for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789ABCDEF", substr(h, i, 1)) - 1
      return v
    }
    function put(c, v) { print c; print v cr }
    { cr = sub(/\r$/, "") ? "\r" : "" }
    FNR % 2 == 1 { cl = $0 cr; c = $0 + 0; next }
    FNR == NR {
      if (c == 2 && $0 == "BLOCKS") inb = 1
      else if (c == 0 && $0 == "ENDSEC") inb = 0
      else if (inb && c == 5) hb++
      next
    }
    c == 9 { var = $0 }
    c == 5 && var == "$HANDSEED" { seed = hexv($0); put(cl, sprintf("%X", seed + nb * hb)); var = ""; next }
    c == 2 && $0 == "BLOCKS" { put(cl, $0); held = 1; n = 0; next }
    held && !(c == 0 && $0 == "ENDSEC") { hc[n] = cl; hv[n++] = $0; next }
    held {
      h = seed
      for (k = 0; k < nb; k++)
        for (j = 0; j < n; j++)
          put(hc[j], hc[j] + 0 == 5 ? sprintf("%X", h++) : hc[j] + 0 == 2 && hv[j] == "MARK" ? sprintf("MARK%03d", k) : hv[j])
      held = 0
    }
    c == 2 && $0 == "MARK" { put(cl, sprintf("MARK%03d", ins++ % nb)); next }
    { put(cl, $0) }
  ' "$2" "$2"
}

echo "before $before, after $after; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
# Each N with each number of blocks, in turn.
runs=()
for n in "$@"; do
  for nb in $blocks; do runs+=("$n $nb"); done
done
for run in "${runs[@]}"; do
  read -r n nb <<<"$run"
  work="$(mktemp -d "${TMPDIR:-/tmp}/zv_intab_XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/run/zelvar/dxf" "$work/run/store/A/PROJ/DEMO" "$work/rows"
  "$after/bench/bench_dxfin" --write "$work/run/zelvar/dxf/in12.dxf" "$n" >/dev/null
  printf '%s\n' 'output:' '  points = "YES";' '  file_version = "12";' 'input:' '  bylayer = "NO";' \
    '  dimexplode = "NO";' '  polyline = "NO";' '  polylinewid = "NONE";' '  textscale = 1.0;' \
    '  frozenlayers = "NOSHOW";' >"$work/run/in.cfg"
  # lst NAME DIR TYPE VERSION FILE MODEL
  lst() {
    sed "s/file_version = \"12\"/file_version = \"$4\"/" "$work/run/in.cfg" >"$work/run/$1.cfg"
    printf '%s\n' 'config_file:' "  config_file_name = \"$1.cfg\";" 'direction_trans:' "  dir = \"$2\";" \
      "  logfile = \"$1.log\";" '  overwrite = "YES";' "  file_type = \"$3\";" 'translations:' \
      "  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"$6\", \"$5\"};" >"$work/run/$1.lst"
  }
  if [ "$nb" -gt 1 ]; then
    manyblocks "$nb" "$work/run/zelvar/dxf/in12.dxf" >"$work/many.dxf"
    mv "$work/many.dxf" "$work/run/zelvar/dxf/in12.dxf"
    lst mk INPUT DXF 12 in12.dxf BENCH
    (cd "$work/run" && KAVRO_STORE="$work/run/store" KAVRO_MAX_ELEMENTS=$((n * 3 + 1000)) \
      "$after/programs/zvdwg/zvdwg" mk.lst >/dev/null 2>&1) || { echo "filing the drawing of $nb blocks failed" >&2; exit 1; }
  else
    "$after/bench/bench_dxfout" --store "$work/gen" "$n" >/dev/null
    cp "$work/gen/store/A/PROJ/DEMO/BENCH.kvm" "$work/run/store/A/PROJ/DEMO/BENCH.kvm"
  fi
  lst o13 OUTPUT DXF 13 in13.dxf BENCH
  lst w12 OUTPUT DWG 12 in12.dwg BENCH
  lst w13 OUTPUT DWG 13 in13.dwg BENCH
  for o in o13 w12 w13; do
    (cd "$work/run" && KAVRO_STORE="$work/run/store" KAVRO_MAX_ELEMENTS=$((n * 3 + 1000)) \
      "$after/programs/zvdwg/zvdwg" $o.lst >/dev/null 2>&1) || { echo "writing $o failed" >&2; exit 1; }
  done
  lst dxf12 INPUT DXF 12 in12.dxf IN12
  lst dxf13 INPUT DXF 12 in13.dxf IN13
  lst dwg12 INPUT DWG 12 in12.dwg INW12
  lst dwg13 INPUT DWG 12 in13.dwg INW13
  # one FILE-ROW CMD...: a timed run, "user sys cpu minflt peakMB load" to FILE-ROW.
  one() {
    local row="$1" l
    shift
    l="$(load1)"
    (cd "$work/run" && KAVRO_STORE="$work/run/store" KAVRO_MAX_ELEMENTS=$((n * 3 + 1000)) \
      /usr/bin/time -o "$work/time.txt" -f '%U %S %R %M' "$@" >"$work/out.txt" 2>&1) ||
      { echo "$row failed:" >&2; tail -5 "$work/out.txt" >&2; exit 1; }
    awk -v l="$l" '{ printf "%s %s %.2f %s %.1f %s\n", $1, $2, $1 + $2, $3, $4 / 1024, l }' "$work/time.txt" >>"$work/rows/$row"
  }
  ir() {
    local row="$1"
    shift
    (cd "$work/run" && KAVRO_STORE="$work/run/store" KAVRO_MAX_ELEMENTS=$((n * 3 + 1000)) \
      /usr/bin/valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$work/cg.txt") || true
    awk '/Collected :/ { print $NF }' "$work/cg.txt" >"$work/rows/$row.ir"
  }
  kinds="dxf12 dxf13 dwg12 dwg13"
  for ((r = 0; r < rounds; r++)); do
    echo "round $((r + 1)) of $rounds at $n entities, $nb blocks, load average $(load1)" >&2
    for k in $kinds; do
      one "$k.before" "$before/programs/zvdwg/zvdwg" $k.lst
      md5sum "$work/run/store/A/PROJ/DEMO/"IN*.kvm | sort >"$work/before.md5"
      one "$k.after" "$after/programs/zvdwg/zvdwg" $k.lst
      md5sum "$work/run/store/A/PROJ/DEMO/"IN*.kvm | sort >"$work/after.md5"
      cmp -s "$work/before.md5" "$work/after.md5" || echo "the models filed differ ($k): $(cat "$work/after.md5")" >&2
      if [ "$k" = dxf12 ] && [ -n "$dime" ]; then
        one dime "$dime" zelvar/dxf/in12.dxf
      fi
    done
  done
  if [ "$instr" != 0 ]; then
    for k in $kinds; do
      ir "$k.before" "$before/programs/zvdwg/zvdwg" $k.lst
      ir "$k.after" "$after/programs/zvdwg/zvdwg" $k.lst
    done
    [ -z "$dime" ] || ir dime "$dime" zelvar/dxf/in12.dxf
  fi
  col() { awk -v c="$2" '{ print $c }' "$work/rows/$1" | median; }
  ratios() {
    paste -d' ' "$work/rows/$1" "$work/rows/$2" | awk '$9 > 0 { print $3 / $9 }' | sort -g |
      awk '{ v[NR] = $1 } END { printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
  }
  size() { awk -v s="$(stat -c %s "$work/run/zelvar/dxf/$1")" 'BEGIN { printf "%.1f MB", s / 1e6 }'; }
  echo
  echo "== $n entities, $nb blocks, $rounds rounds: medians; CPU = user + system seconds; load: 1-minute load average before each run"
  echo "| file | build | instructions | minor faults | user s | system s | CPU s | peak MB | CPU after / before | CPU / dime's | load |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  for k in $kinds; do
    case $k in dxf12) f=in12.dxf ;; dxf13) f=in13.dxf ;; dwg12) f=in12.dwg ;; dwg13) f=in13.dwg ;; esac
    for b in before after; do
      irs="$( [ -s "$work/rows/$k.$b.ir" ] && awk '{ printf "%.1f M", $1 / 1e6 }' "$work/rows/$k.$b.ir" || echo -)"
      rel="" vsd=""
      [ "$b" = before ] || rel="$(ratios "$k.after" "$k.before")"
      [ "$k" != dxf12 ] || [ ! -s "$work/rows/dime" ] || vsd="$(ratios "$k.$b" dime)"
      echo "| ${k^^} ($(size $f)) | $b | $irs | $(col $k.$b 4) | $(col $k.$b 1) | $(col $k.$b 2) | $(col $k.$b 3) | $(col $k.$b 5) | $rel | $vsd | $(awk '{ print $6 }' "$work/rows/$k.$b" | range) |"
    done
  done
  if [ -s "$work/rows/dime" ]; then
    echo "| DXF12 ($(size in12.dxf)) | dime | $( [ -s "$work/rows/dime.ir" ] && awk '{ printf "%.1f M", $1 / 1e6 }' "$work/rows/dime.ir" || echo -) | $(col dime 4) | $(col dime 1) | $(col dime 2) | $(col dime 3) | $(col dime 5) | | | $(awk '{ print $6 }' "$work/rows/dime" | range) |"
  fi
  echo "checksums of the models filed (after):"
  (cd "$work/run/store/A/PROJ/DEMO" && md5sum IN*.kvm | sed 's/^/  /')
  rm -rf "$work"
  trap - EXIT
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
