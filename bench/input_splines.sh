#!/usr/bin/env bash
# zvdwg INPUT of a spline-heavy DXF 13 drawing, two builds side by side:
#
#   bash bench/input_splines.sh BEFORE AFTER [N ...]   (build folders; N 12000)
#        ROUNDS=5 (paired rounds)  INSTR=1 (one more run of each under
#        callgrind: instructions; 0 skips it)  STRACE=1 (one more run of
#        each under strace -c -f: system calls; 0 skips it)
#
# The drawing, per N: N SPLINEs of degree 3 with 8 to 20 control points,
# every fourth rational (bench_spline --write of AFTER), one entry of a
# drawing list.  Each SPLINE rewrites the three debug dumps of its
# conversion in the run's scratch folder in $TMPDIR, so a cost the rule
# every written file is opened by adds to each dump shows here three times
# per SPLINE, mostly as system time.  Each round runs BEFORE's zvdwg and
# then AFTER's on it, so that each ratio is one of runs taken under the
# same load.  A run's figures come from /usr/bin/time (user and system
# seconds); the load is the 1-minute load average before it.  Printed: one
# row per build, medians of the rounds (the load as its range), the
# instructions of the callgrind run, the calls of the stat family (stat,
# lstat, fstat, newfstatat, statx), of readlink and readlinkat and of all
# kinds in the strace run, and the CPU ratio AFTER over BEFORE (median and
# range of the rounds' ratios); the models filed by both builds are
# compared by checksum.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: input_splines.sh BEFORE AFTER [N ...]" >&2; exit 2; }
before="$(cd "$1" && pwd)" after="$(cd "$2" && pwd)"
shift 2
[ $# -gt 0 ] || set -- 12000
rounds="${ROUNDS:-5}" instr="${INSTR:-1}" calls="${STRACE:-1}"
writer="$after/bench/bench_spline"
[ -x "$writer" ] || { echo "no $writer: build AFTER with ZV_BENCH=ON" >&2; exit 2; }
load1() { cut -d' ' -f1 /proc/loadavg; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "nan" }'; }
range() { sort -g | sed -n '1p;$p' | paste -sd-; }

echo "before $before, after $after; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
for n in "$@"; do
  work="$(mktemp -d "${TMPDIR:-/tmp}/zv_splines_XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/run/zelvar/dxf" "$work/run/store/A/PROJ/DEMO" "$work/run/tmp" "$work/rows"
  "$writer" --write "$work/run/zelvar/dxf/splines.dxf" "$n"
  printf '%s\n' 'output:' '  points = "YES";' 'input:' '  bylayer = "NO";' '  dimexplode = "NO";' \
    '  polyline = "NO";' '  polylinewid = "NONE";' '  textscale = 1.0;' '  frozenlayers = "NOSHOW";' \
    >"$work/run/in.cfg"
  printf '%s\n' 'config_file:' '  config_file_name = "in.cfg";' 'direction_trans:' '  dir = "INPUT";' \
    '  logfile = "in.log";' '  overwrite = "YES";' '  file_type = "DXF";' 'translations:' \
    '  trans_list = {"A", "PROJ", "DEMO", "SPLINES", "splines.dxf"};' >"$work/run/in.lst"
  env_run() {
    (cd "$work/run" && TMPDIR="$work/run/tmp" KAVRO_STORE="$work/run/store" \
      KAVRO_MAX_ELEMENTS=$((n * 40 + 1000)) "$@")
  }
  # one ROW ZVDWG: a timed run, "user sys cpu load" to ROW.
  one() {
    local l
    l="$(load1)"
    env_run /usr/bin/time -o "$work/time.txt" -f '%U %S' "$2" in.lst >"$work/out.txt" 2>&1 ||
      { echo "$1 failed:" >&2; tail -5 "$work/out.txt" >&2; exit 1; }
    awk -v l="$l" '{ printf "%s %s %.2f %s\n", $1, $2, $1 + $2, l }' "$work/time.txt" >>"$work/rows/$1"
  }
  for ((r = 0; r < rounds; r++)); do
    echo "round $((r + 1)) of $rounds at $n SPLINEs, load average $(load1)" >&2
    one before "$before/programs/zvdwg/zvdwg"
    md5sum "$work/run/store/A/PROJ/DEMO/SPLINES.kvm" | cut -d' ' -f1 >"$work/before.md5"
    one after "$after/programs/zvdwg/zvdwg"
    md5sum "$work/run/store/A/PROJ/DEMO/SPLINES.kvm" | cut -d' ' -f1 >"$work/after.md5"
    cmp -s "$work/before.md5" "$work/after.md5" || echo "the models filed differ" >&2
  done
  for b in before after; do
    prog="$([ $b = before ] && echo "$before" || echo "$after")/programs/zvdwg/zvdwg"
    if [ "$instr" != 0 ]; then
      env_run /usr/bin/valgrind --tool=callgrind --callgrind-out-file=/dev/null "$prog" in.lst \
        >/dev/null 2>"$work/cg.txt" || true
      awk '/Collected :/ { print $NF }' "$work/cg.txt" >"$work/rows/$b.ir"
    fi
    if [ "$calls" != 0 ]; then
      env_run strace -c -f -o "$work/$b.strace" "$prog" in.lst >/dev/null 2>&1 || true
      # strace -c: "% time, seconds, usecs/call, calls, [errors,] syscall".
      count() { awk -v re="$1" '$NF ~ re { s += $4 } END { print s + 0 }' "$work/$b.strace"; }
      count '^(stat|lstat|fstat|newfstatat|statx)$' >"$work/rows/$b.stat"
      count '^(readlink|readlinkat)$' >"$work/rows/$b.readlink"
      count '^total$' >"$work/rows/$b.calls"
    fi
  done
  col() { awk -v c="$2" '{ print $c }' "$work/rows/$1" | median; }
  ratios() {
    paste -d' ' "$work/rows/$1" "$work/rows/$2" | awk '$7 > 0 { print $3 / $7 }' | sort -g |
      awk '{ v[NR] = $1 } END { printf "%.2f (%.2f-%.2f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
  }
  fig() { [ -s "$work/rows/$1" ] && cat "$work/rows/$1" || echo -; }
  size="$(awk -v s="$(stat -c %s "$work/run/zelvar/dxf/splines.dxf")" 'BEGIN { printf "%.1f MB", s / 1e6 }')"
  echo
  echo "== $n SPLINEs ($size), $rounds rounds: medians; CPU = user + system seconds; load: 1-minute load average before each run"
  echo "| build | instructions | stat calls | readlink calls | all calls | user s | system s | CPU s | CPU after / before | load |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  for b in before after; do
    irs="$( [ -s "$work/rows/$b.ir" ] && awk '{ printf "%.1f M", $1 / 1e6 }' "$work/rows/$b.ir" || echo -)"
    rel=""
    [ "$b" = before ] || rel="$(ratios after before)"
    echo "| $b | $irs | $(fig $b.stat) | $(fig $b.readlink) | $(fig $b.calls) | $(col $b 1) | $(col $b 2) | $(col $b 3) | $rel | $(awk '{ print $4 }' "$work/rows/$b" | range) |"
  done
  rm -rf "$work"
  trap - EXIT
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
