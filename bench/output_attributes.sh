#!/usr/bin/env bash
# zvdwg OUTPUT of a model whose instances carry attributes, two builds side
# by side, beside its floor and its peer, at several sizes:
#
#   bash bench/output_attributes.sh BEFORE AFTER [N ...]
#        (build folders of the optimised configuration, AFTER's with its
#        benchmarks; N the attributes, 12500 25000 50000 100000)
#        ROUNDS=3 (paired rounds)  INSTR=1 (one more run of each build
#        and of the floor under callgrind: instructions; "after" counts
#        AFTER's and the floor's only, as a quadratic BEFORE takes an
#        hour under callgrind at 100,000; 0 skips it)
#        PEERS=1 (the peer runs in the first PEERS rounds; 0 skips it)
#        FLOORCPU=1 (the CPU seconds the floor is measured over)
#        FORMATS="DXF12" (any of DXF12 DXF13 DWG12 DWG13)
#
# The drawing, per N: a version-12 DXF file of one block TAG (a LINE and
# four ATTDEFs, NO, SIZE, NOTE and PART) placed N / 4 times, each INSERT
# with its four ATTRIBs of values of its own.  AFTER's zvdwg files it as
# one model (each INSERT a ditto with its four user attributes and their
# texts); each round then writes that model with BEFORE's zvdwg and with
# AFTER's, then the floor and the peer, one right after the other, so that
# each ratio is one of runs taken under the same load.  A program's
# figures come from AFTER's bench_cputime (user and system seconds to the
# microsecond, peak memory); the load is the 1-minute load average before
# it.  The floor is AFTER's bench_floor (bench/run_paths.sh): the model
# file read and the bytes of the file written written again, and nothing
# else, repeated in its process over FLOORCPU seconds of CPU.  The peer is
# ezdxf (bench/floor/peer_ezdxf.py tags) writing the same drawing, the
# block, its INSERTs and their ATTRIBs, as a release-12 DXF file (DXF12
# only: no outside program here writes DWG).  Printed: per format one row
# per build, medians of the rounds (the load as its range), the
# instructions of the callgrind run, the CPU per attribute, the CPU ratio
# AFTER over BEFORE and over the floor (median and range of the rounds'
# ratios), and the ATTDEFs the BLOCK TAG of each build's DXF file holds;
# then the floor's and the peer's rows; the files both builds wrote are
# compared by checksum.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: output_attributes.sh BEFORE AFTER [N ...]" >&2; exit 2; }
before="$(cd "$1" && pwd)" after="$(cd "$2" && pwd)"
shift 2
[ $# -gt 0 ] || set -- 12500 25000 50000 100000
rounds="${ROUNDS:-3}" instr="${INSTR:-1}" peers="${PEERS:-1}" floorcpu="${FLOORCPU:-1}"
formats="${FORMATS:-DXF12}"
root="$(cd "$(dirname "$0")/.." && pwd)"
cputime="$after/bench/bench_cputime" floorprog="$after/bench/bench_floor"
for f in "$before/programs/zvdwg/zvdwg" "$after/programs/zvdwg/zvdwg" "$cputime" "$floorprog"; do
  [ -x "$f" ] || { echo "missing $f (build the release preset first)" >&2; exit 2; }
done
ezdxf=""
if [ "$peers" -gt 0 ]; then
  /usr/bin/python3 -c 'import ezdxf' 2>/dev/null && ezdxf="$root/bench/floor/peer_ezdxf.py" ||
    echo "no peer: python3-ezdxf is not installed" >&2
fi
load1() { cut -d' ' -f1 /proc/loadavg; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "nan" }'; }
range() { sort -g | sed -n '1p;$p' | paste -sd-; }
# tags N FILE: the drawing of N attributes (N / 4 INSERTs), with handles.
tags() {
  awk -v n="$1" '
    function put(c, v) { printf "%3d\n%s\n", c, v }
    function text(kind, tag, value, x, y) {
      put(0, kind); put(5, sprintf("%X", h++)); put(8, "0")
      put(10, x); put(20, y); put(30, 0); put(40, 0.25)
      put(1, value)
      if (kind == "ATTDEF") put(3, tag "?")
      put(2, tag); put(70, 0)
    }
    BEGIN {
      split("NO SIZE NOTE PART", t, " ")
      inserts = int(n / 4)
      h = 16
      put(0, "SECTION"); put(2, "HEADER")
      put(9, "$ACADVER"); put(1, "AC1009")
      put(9, "$HANDLING"); put(70, 1)
      put(9, "$HANDSEED"); put(5, sprintf("%X", 16 + 16 + inserts * 6))
      put(0, "ENDSEC")
      put(0, "SECTION"); put(2, "TABLES")
      put(0, "TABLE"); put(2, "LAYER"); put(70, 1)
      put(0, "LAYER"); put(2, "0"); put(70, 0); put(62, 7); put(6, "CONTINUOUS")
      put(0, "ENDTAB"); put(0, "ENDSEC")
      put(0, "SECTION"); put(2, "BLOCKS")
      put(0, "BLOCK"); put(5, sprintf("%X", h++)); put(8, "0"); put(2, "TAG"); put(70, 2)
      put(10, 0); put(20, 0); put(30, 0); put(3, "TAG")
      put(0, "LINE"); put(5, sprintf("%X", h++)); put(8, "0")
      put(10, 0); put(20, 0); put(30, 0); put(11, 2); put(21, 1); put(31, 0)
      for (k = 1; k <= 4; k++) text("ATTDEF", t[k], "", 0, -k * 0.5)
      put(0, "ENDBLK"); put(5, sprintf("%X", h++)); put(8, "0")
      put(0, "ENDSEC")
      put(0, "SECTION"); put(2, "ENTITIES")
      h = 32
      for (i = 0; i < inserts; i++) {
        x = (i % 250) * 4; y = int(i / 250) * 4
        put(0, "INSERT"); put(5, sprintf("%X", h++)); put(8, "0"); put(66, 1); put(2, "TAG")
        put(10, x); put(20, y); put(30, 0)
        for (k = 1; k <= 4; k++) text("ATTRIB", t[k], t[k] "-" i, x, y - k * 0.5)
        put(0, "SEQEND"); put(5, sprintf("%X", h++)); put(8, "0")
      }
      put(0, "ENDSEC"); put(0, "EOF")
    }' >"$2"
}
# attdefs FILE: the ATTDEFs of the BLOCK TAG of a DXF file.
attdefs() {
  awk '{ sub(/\r$/, "") } NR % 2 == 1 { c = $0 + 0; next }
    c == 0 && $0 == "BLOCK" { inb = 1; name = "" } c == 2 && inb && name == "" { name = $0 }
    c == 0 && $0 == "ENDBLK" { inb = 0 } c == 0 && $0 == "ATTDEF" && inb && name == "TAG" { n++ }
    END { print n + 0 }' "$1"
}

echo "before $before, after $after; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
for n in "$@"; do
  work="$(mktemp -d "${TMPDIR:-/tmp}/zv_attribs_XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/run/zelvar/dxf" "$work/run/store/A/PROJ/DEMO" "$work/run/tmp" "$work/rows"
  tags "$n" "$work/run/zelvar/dxf/tags.dxf"
  # list NAME DIRECTION TYPE VERSION FILE: a drawing list of one entry and
  # its configuration.
  list() {
    printf '%s\n' 'output:' '  points = "YES";' "  file_version = \"$4\";" 'input:' '  bylayer = "NO";' \
      '  dimexplode = "NO";' '  polyline = "NO";' '  polylinewid = "NONE";' '  textscale = 1.0;' \
      '  frozenlayers = "NOSHOW";' >"$work/run/$1.cfg"
    printf '%s\n' 'config_file:' "  config_file_name = \"$1.cfg\";" 'direction_trans:' "  dir = \"$2\";" \
      "  logfile = \"$1.log\";" '  overwrite = "YES";' "  file_type = \"$3\";" 'translations:' \
      "  trans_list = {\"A\", \"PROJ\", \"DEMO\", \"TAGS\", \"$5\"};" >"$work/run/$1.lst"
  }
  env_run() {
    (cd "$work/run" && TMPDIR="$work/run/tmp" KAVRO_STORE="$work/run/store" \
      KAVRO_MAX_ELEMENTS=$((n * 3 + 1000)) "$@")
  }
  list in INPUT DXF 12 tags.dxf
  env_run "$after/programs/zvdwg/zvdwg" in.lst >"$work/out.txt" 2>&1 ||
    { echo "the input failed:" >&2; tail -5 "$work/out.txt" >&2; exit 1; }
  for f in $formats; do
    type="${f%??}" version="${f#???}" ext="$(echo "${f%??}" | tr A-Z a-z)"
    list "$f" OUTPUT "$type" "$version" "$f.$ext"
  done
  # one ROW CMD...: a timed run of CMD, "cpu peakMB load" to ROW.
  one() {
    local row="$1" l
    shift
    l="$(load1)"
    env_run "$cputime" "$work/time.txt" "$@" >"$work/out.txt" 2>&1 ||
      { echo "$row failed:" >&2; tail -5 "$work/out.txt" >&2; exit 1; }
    awk -v l="$l" '{ printf "%.6f %.0f %s\n", $2 + $3, $4 / 1024, l }' "$work/time.txt" >>"$work/rows/$row"
  }
  # floor ROW FILE: the floor of writing FILE from the model, "cpu 0 load"
  # to ROW.
  floor() {
    local l
    l="$(load1)"
    "$floorprog" -t "$floorcpu" -r "$kvm" -w "$2" "$work/floor.out" >"$work/out.txt" 2>&1 ||
      { echo "$1 failed:" >&2; tail -5 "$work/out.txt" >&2; exit 1; }
    awk -v l="$l" '$1 == "floor" { printf "%s 0 %s\n", $2, l }' "$work/out.txt" >>"$work/rows/$1"
    rm -f "$work/floor.out"
  }
  kvm="$work/run/store/A/PROJ/DEMO/TAGS.kvm"
  for ((r = 0; r < rounds; r++)); do
    echo "round $((r + 1)) of $rounds at $n attributes, load average $(load1)" >&2
    for f in $formats; do
      file="$work/run/zelvar/dxf/$f.$(echo "${f%??}" | tr A-Z a-z)"
      one "$f.before" "$before/programs/zvdwg/zvdwg" "$f.lst"
      md5sum <"$file" >"$work/$f.before.md5"
      [ "$f" != DXF12 ] || attdefs "$file" >"$work/rows/$f.before.attdefs"
      one "$f.after" "$after/programs/zvdwg/zvdwg" "$f.lst"
      md5sum <"$file" >"$work/$f.after.md5"
      [ "$f" != DXF12 ] || attdefs "$file" >"$work/rows/$f.after.attdefs"
      cmp -s "$work/$f.before.md5" "$work/$f.after.md5" || echo "the $f files written differ" >&2
      floor "$f.floor" "$file"
    done
    if [ -n "$ezdxf" ] && [ "$r" -lt "$peers" ]; then
      one peer /usr/bin/python3 "$ezdxf" tags "$work/peer.dxf" "$n"
      attdefs "$work/peer.dxf" >"$work/rows/peer.attdefs"
      rm -f "$work/peer.dxf"
    fi
  done
  if [ "$instr" != 0 ]; then
    # cg ROW CMD...: CMD under callgrind, its instructions to ROW.ir.
    cg() {
      local row="$1"
      shift
      env_run /usr/bin/valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>"$work/cg.txt" ||
        { echo "$row failed under callgrind" >&2; exit 1; }
      awk '/Collected :/ { print $NF }' "$work/cg.txt" >"$work/rows/$row.ir"
    }
    for f in $formats; do
      file="$work/run/zelvar/dxf/$f.$(echo "${f%??}" | tr A-Z a-z)"
      [ "$instr" = after ] || cg "$f.before" "$before/programs/zvdwg/zvdwg" "$f.lst"
      cg "$f.after" "$after/programs/zvdwg/zvdwg" "$f.lst"
      cg "$f.floor" "$floorprog" -t 0 -r "$kvm" -w "$file" "$work/floor.out"
      rm -f "$work/floor.out"
    done
  fi
  col() { awk -v c="$2" '{ print $c }' "$work/rows/$1" | median; }
  # ratios A B: the rounds' ratios of A's CPU over B's, "median (min-max)".
  ratios() {
    paste -d' ' "$work/rows/$1" "$work/rows/$2" | awk '$4 > 0 { print $1 / $4 }' | sort -g |
      awk '{ v[NR] = $1 } END { if (NR) printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
  }
  fig() { [ -s "$work/rows/$1" ] && cat "$work/rows/$1" || echo; }
  irs() { [ -s "$work/rows/$1.ir" ] && awk '{ printf "%.1f M", $1 / 1e6 }' "$work/rows/$1.ir" || true; }
  cpu() { awk -v c="$(col "$1" 1)" 'BEGIN { printf "%.3f", c }'; }
  row() {
    echo "| $1 | $2 | $(irs "$3") | $(cpu "$3") | $4 | $([ "$5" = - ] && echo || col "$3" 2) | $6 | $7 | $(fig "$3.attdefs") |" \
      "$(awk '{ print $3 }' "$work/rows/$3" | range) |"
  }
  mb() { awk -v s="$(stat -c %s "$1")" 'BEGIN { printf "%.1f MB", s / 1e6 }'; }
  echo
  echo "== $n attributes ($((n / 4)) INSERTs; the drawing $(mb "$work/run/zelvar/dxf/tags.dxf")," \
    "the model file $(mb "$kvm")), $rounds rounds: medians; CPU = user + system seconds; load: 1-minute" \
    "load average before each run"
  echo "| output | build | instructions | CPU s | CPU us per attribute | peak MB | x before | x floor | ATTDEFs in TAG | load |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  for f in $formats; do
    file="$work/run/zelvar/dxf/$f.$(echo "${f%??}" | tr A-Z a-z)"
    for b in before after; do
      per="$(awk -v c="$(col "$f.$b" 1)" -v n="$n" 'BEGIN { printf "%.1f", c * 1e6 / n }')"
      rel=""
      [ "$b" = before ] || rel="$(ratios "$f.after" "$f.before")"
      row "$f ($(mb "$file"))" "$b" "$f.$b" "$per" + "$rel" "$(ratios "$f.$b" "$f.floor")"
    done
    row "$f" floor "$f.floor" "" - "" ""
  done
  [ ! -s "$work/rows/peer" ] || row "DXF12, ezdxf" peer peer "" + "" ""
  rm -rf "$work"
  trap - EXIT
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
