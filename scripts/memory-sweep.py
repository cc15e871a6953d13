#!/usr/bin/env python3
"""Runs both programs, both directions, under address-space limits
(ulimit -v) and checks that running out of memory never costs data:

    python3 scripts/memory-sweep.py [--from KB] [--to KB] [--step KB]
                                    [--jobs N] [--case NAME ...] [--keep]

Defaults: 8000 to 30000 KB in steps of 250 KB, one job, every case.  The
cases (see CASES below) run on copies of the sample store (examples/store)
and on a drawing of a few thousand elements: LibreCAD's sheet A2H.dxf,
filed by zvdwg and written as a release-12 DWG and as an NDF file.

Each case first runs without a limit (its reference), then once per
limit in a fresh copy of its folder.  A run under a limit passes when
  - it exits 0 or 2 (never a signal, another code, or a hang);
  - it leaves no file the reference run does not make (no lock, no
    temporary, nothing in its TMPDIR);
  - every file of the folder (stored models, drawings, NDF files) is the
    one it was before the run or the one the reference run made: nothing
    half-written, nothing replaced by something else;
  - one that exits 0 leaves every file as the reference run does.
Logs and the journal are not compared.  A limit under which the
system's loader cannot map the program at all (exit 127, "error while
loading shared libraries") counts as "loader", not as a fault.  Prints
one line per case with its counts of exit codes and faults, each fault with its limit, and
exits 1 when any run failed these checks.  Uses the optimised programs
of build/release (built first, ZV_JOBS jobs, 3 by default, unless
--no-build); works in
build/memory-sweep/ (removed at the end unless --keep).
"""
import argparse
import collections
import filecmp
import os
import resource
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ZVDWG = os.path.join(ROOT, "build/release/programs/zvdwg/zvdwg")
ZVNDF = os.path.join(ROOT, "build/release/programs/zvndf/zvndf")
A2H = "/usr/share/librecad/library/sheets/A2H.dxf"
WORK = os.path.join(ROOT, "build/memory-sweep")

# Files a run may write whatever happens, and which are not compared.
NOT_COMPARED = {"run.log", "merla.err", "run.out", "run.err"}


def dwg_list(direction, file_type, entries):
    trans = ",\n    ".join('{"A", "PROJ", "%s", "%s", "%s"}' % e for e in entries)
    return ("config_file:\n  config_file_name = \"sample.cfg\";\n"
            "direction_trans:\n  dir = \"%s\";\n  logfile = \"run.log\";\n"
            "  overwrite = \"YES\";\n  file_type = \"%s\";\n"
            "translations:\n  trans_list = %s;\n" % (direction, file_type, trans))


def ndf_par(direction, entries):
    trans = ",\n  ".join('"A" "PROJ" "%s" "%s" "%s"' % e for e in entries)
    return ("dir = \"%s\";\nconfig_file_name = \"sample.cfg\";\nlogfile = \"run.log\";\n"
            "overwrite = \"YES\";\ntrans_list = %s;\n" % (direction, trans))


# name -> (program, run file, its text).  Input runs file over a stored
# model of the same name (a copy of SAMPLE), so that a model replaced by
# a half-read one would show.
CASES = {
    "zvdwg-out-dxf": (ZVDWG, "run.lst", dwg_list("OUTPUT", "DXF", [
        ("DEMO", "SAMPLE", "sample.dxf"), ("DEMO", "PARENT", "parent.dxf")])),
    "zvdwg-out-dwg": (ZVDWG, "run.lst", dwg_list("OUTPUT", "DWG", [
        ("DEMO", "SAMPLE", "sample.dwg"), ("DEMO", "PARENT", "parent.dwg")])),
    "zvdwg-out-a2h-dwg": (ZVDWG, "run.lst", dwg_list("OUTPUT", "DWG", [("DEMO", "A2H", "out.dwg")])),
    "zvdwg-in-dxf": (ZVDWG, "run.lst", dwg_list("INPUT", "DXF", [
        ("DEMO", "INPUT12", "sample12.dxf"), ("DEMO", "INPUT13", "sample13.dxf")])),
    "zvdwg-in-a2h-dwg": (ZVDWG, "run.lst", dwg_list("INPUT", "DWG", [("DEMO", "A2HDWG", "a2h.dwg")])),
    "zvndf-out": (ZVNDF, "run.par", ndf_par("output", [
        ("DEMO", "SAMPLE", "sample.ndf"), ("DEMO", "PARENT", "sample.ndf")])),
    "zvndf-out-a2h": (ZVNDF, "run.par", ndf_par("output", [("DEMO", "A2H", "out.ndf")])),
    "zvndf-in": (ZVNDF, "run.par", ndf_par("input", [("NDFIN", "NDFDEMO", "input.ndf")])),
    "zvndf-in-a2h": (ZVNDF, "run.par", ndf_par("input", [("NDFIN", "A2H", "a2h.ndf")])),
}
# Models stored before the input runs, as copies of SAMPLE.
OVER = [("DEMO", "INPUT12"), ("DEMO", "INPUT13"), ("DEMO", "A2HDWG"), ("NDFIN", "A2H"), ("NDFIN", "NDFDEMO")]


def run(program, run_file, folder, limit_kb=None, timeout=300):
    """Runs program on run_file in folder: (exit code or -signal, or None
    on a timeout)."""
    env = dict(os.environ)
    env["KAVRO_STORE"] = "store"
    env["KAVRO_JOURNAL"] = "journal"
    env["TMPDIR"] = os.path.join(folder, "tmp")
    env.pop("CI", None)

    def limit():
        if limit_kb:
            resource.setrlimit(resource.RLIMIT_AS, (limit_kb * 1024, limit_kb * 1024))

    with open(os.path.join(folder, "run.out"), "wb") as out, open(os.path.join(folder, "run.err"), "wb") as err:
        try:
            p = subprocess.run([program, run_file], cwd=folder, env=env, stdout=out, stderr=err,
                               stdin=subprocess.DEVNULL, preexec_fn=limit, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None
    return p.returncode


def files(folder):
    """Every file under folder, by its path relative to it (logs, the
    journal and the run's own output left out)."""
    out = set()
    for d, _, names in os.walk(folder):
        rel = os.path.relpath(d, folder)
        if rel == "journal" or rel.startswith("journal" + os.sep):
            continue
        for n in names:
            r = os.path.normpath(os.path.join(rel, n))
            if r not in NOT_COMPARED:
                out.add(r)
    return out


def same(a, b):
    return filecmp.cmp(a, b, shallow=False)


def template(folder):
    """The folder every case starts from: the sample store, the sample
    drawings and NDF file, the A2H model, its DWG 12 and its NDF file."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "zelvar/dxf"))
    os.makedirs(os.path.join(folder, "journal"))
    os.makedirs(os.path.join(folder, "tmp"))
    shutil.copytree(os.path.join(ROOT, "examples/store"), os.path.join(folder, "store"))
    os.makedirs(os.path.join(folder, "store/A/PROJ/NDFIN"))
    shutil.copy(os.path.join(ROOT, "examples/sample.cfg"), folder)
    for f in ("sample12.dxf", "sample13.dxf"):
        shutil.copy(os.path.join(ROOT, "examples/zelvar/dxf", f), os.path.join(folder, "zelvar/dxf"))
    shutil.copy(os.path.join(ROOT, "examples/ndf/input.ndf"), folder)
    shutil.copy(A2H, os.path.join(folder, "zelvar/dxf/A2H.dxf"))
    steps = [(ZVDWG, "run.lst", dwg_list("INPUT", "DXF", [("DEMO", "A2H", "A2H.dxf")])),
             (ZVDWG, "run.lst", dwg_list("OUTPUT", "DWG", [("DEMO", "A2H", "a2h.dwg")])),
             (ZVNDF, "run.par", ndf_par("output", [("DEMO", "A2H", "a2h.ndf")]))]
    for program, name, text in steps:
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
        rc = run(program, name, folder)
        if rc != 0:
            sys.exit("memory-sweep: making the template failed (%s, exit %s); see %s" % (name, rc, folder))
        os.remove(os.path.join(folder, name))
    for user, model in OVER:
        shutil.copy(os.path.join(folder, "store/A/PROJ/DEMO/SAMPLE.kvm"),
                    os.path.join(folder, "store/A/PROJ", user, model + ".kvm"))
    for n in ("run.log", "merla.err", "run.out", "run.err"):
        if os.path.exists(os.path.join(folder, n)):
            os.remove(os.path.join(folder, n))
    shutil.rmtree(os.path.join(folder, "journal"))
    os.makedirs(os.path.join(folder, "journal"))


def fresh(base, folder, run_file, text):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(base, folder, symlinks=True)
    with open(os.path.join(folder, run_file), "w") as f:
        f.write(text)


def loader_refused(folder, rc):
    """Whether the system's loader could not map the program under the
    limit: the run never reached it (exit 127 and the loader's word)."""
    if rc != 127:
        return False
    with open(os.path.join(folder, "run.err"), errors="replace") as f:
        return "error while loading shared libraries" in f.read()


def check(base, ref, folder, rc):
    """What is wrong with a run under a limit, or []."""
    faults = []
    if rc is None:
        return ["hang"]
    if loader_refused(folder, rc):
        rc = 2   # nothing ran: held to what a failed run must leave
    elif rc < 0:
        faults.append("signal %d" % -rc)
    elif rc not in (0, 2):
        faults.append("exit %d" % rc)
    before, reference, after = files(base), files(ref), files(folder)
    for f in sorted(after - before - reference):
        faults.append("left " + f)
    for f in sorted(after & (before | reference)):
        p = os.path.join(folder, f)
        was = os.path.join(base, f) if f in before else None
        made = os.path.join(ref, f) if f in reference else None
        if rc == 0:
            if made is None or not same(p, made):
                faults.append("differs from the reference run: " + f)
        elif not ((was and same(p, was)) or (made and same(p, made))):
            faults.append("changed: " + f)
    if rc == 0:
        for f in sorted(reference - after):
            faults.append("missing: " + f)
    for f in sorted(before - after - reference):
        faults.append("removed: " + f)
    return faults


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--from", dest="low", type=int, default=8000)
    ap.add_argument("--to", dest="high", type=int, default=30000)
    ap.add_argument("--step", type=int, default=250)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--case", action="append", choices=sorted(CASES))
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--no-build", action="store_true")
    a = ap.parse_args()
    if not os.path.exists(A2H):
        sys.exit("memory-sweep: %s is missing (LibreCAD's library; scripts/deps.sh installs it)" % A2H)
    if not a.no_build:
        env = dict(os.environ)
        env.setdefault("ZV_JOBS", "3")
        subprocess.run(["bash", os.path.join(ROOT, "scripts/build.sh"), "release", "zvdwg", "zvndf"], check=True,
                       stdout=subprocess.DEVNULL, env=env)
    base = os.path.join(WORK, "template")
    template(base)
    limits = list(range(a.low, a.high + 1, a.step))
    cases = a.case or sorted(CASES)
    failed = 0
    for name in cases:
        program, run_file, text = CASES[name]
        ref = os.path.join(WORK, name, "reference")
        fresh(base, ref, run_file, text)
        rc = run(program, run_file, ref)
        if rc != 0:
            print("%-20s reference run exits %s: see %s" % (name, rc, ref))
            failed += 1
            continue
        def one(kb):
            folder = os.path.join(WORK, name, str(kb))
            fresh(base, folder, run_file, text)
            rc = run(program, run_file, folder, kb)
            faults = check(base, ref, folder, rc)
            if loader_refused(folder, rc):
                rc = "loader"
            if not faults and not a.keep:
                shutil.rmtree(folder)
            return kb, rc, faults
        codes = collections.Counter()
        faulty = []
        with ThreadPoolExecutor(max_workers=a.jobs) as pool:
            for kb, rc, faults in pool.map(one, limits):
                codes["hang" if rc is None else rc] += 1
                if faults:
                    faulty.append((kb, faults))
        print("%-20s %d runs: %s; %d with faults" % (
            name, len(limits), ", ".join("exit %s: %d" % (c, n) for c, n in sorted(codes.items(), key=str)),
            len(faulty)))
        for kb, faults in faulty:
            print("    %6d KB: %s" % (kb, "; ".join(faults[:6]) + (" ..." if len(faults) > 6 else "")))
        failed += len(faulty)
        sys.stdout.flush()
    if not a.keep:
        shutil.rmtree(WORK, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
