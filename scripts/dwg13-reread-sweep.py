#!/usr/bin/python3
"""Release-13 DWG files read by two builds of zvdwg's input direction (an
earlier one and this tree's), and what changed between them: drawings
refused by one and not the other, elements lost or gained, and messages
one run gives and the other does not.

    /usr/bin/python3 scripts/dwg13-reread-sweep.py BEFORE AFTER [FOLDER]

BEFORE and AFTER are zvdwg programs (say main's build/release and this
tree's); FOLDER (default build/dwg13-reread-sweep) holds the runs.  The
files are every release-13 DWG file of the tree; the writer's own
release-13 copies of the tree's other DWG files and of the sample store's
models; and LibreCAD's sample drawings (the DXF files under
/usr/share/librecad), each read into a model store and written back as a
release-13 DWG file.  The copies are made by BEFORE, so that both builds
read the same bytes.  Each file is read by itself, one run each, into a
store of its own worker.  Exit 1 when a drawing is newly refused, an
element is lost or a run of AFTER says something BEFORE's does not.
"""
import collections
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DRAWINGS = "/usr/share/librecad"
CHUNK = 200   # entries a run making copies: one drawing that stops a run stops no more
WORKERS = 3


def store(folder):
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(os.path.join(folder, "store", "A", "PROJ", "DEMO"))
    shutil.copytree(os.path.join(ROOT, "examples", "store", "S"), os.path.join(folder, "store", "S"))
    with open(os.path.join(ROOT, "examples", "sample.cfg")) as f:
        cfg = f.read().replace('file_version = "12"', 'file_version = "13"')
    with open(os.path.join(folder, "sample.cfg"), "w") as f:
        f.write(cfg)


def zvdwg(program, folder, name, direction, file_type, entries):
    """One run of a drawing list of entries (model, file): its exit code
    and its log."""
    rows = ",\n               ".join('{"A", "PROJ", "DEMO", "%s", "%s"}' % e for e in entries)
    with open(os.path.join(folder, name + ".lst"), "w") as lst:
        lst.write('config_file:\n  config_file_name = "sample.cfg";\n\n'
                  'direction_trans:\n  dir = "%s";\n  logfile = "%s.log";\n'
                  '  overwrite = "YES";\n  file_type = "%s";\n\n'
                  'translations:\n  trans_list = %s;\n' % (direction, name, file_type, rows))
    env = dict(os.environ, KAVRO_STORE="store")
    r = subprocess.run([program, name + ".lst"], cwd=folder, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with open(os.path.join(folder, name + ".log"), encoding="latin-1") as f:
            log = f.read()
    except OSError:
        log = ""
    return r.returncode, log


def copies(program, folder):
    """The release-13 copies BEFORE writes: of LibreCAD's drawings, of the
    tree's DWG files of earlier releases, of the sample store's models."""
    store(folder)
    out = os.path.join(folder, "dwg13")
    os.makedirs(out)
    dxf = sorted(set(glob.glob(os.path.join(DRAWINGS, "**", "*.[dD][xX][fF]"), recursive=True)))
    older = [f for f in tracked_dwg() if release(f) != b"AC1012"]
    sources = [(f, "DXF") for f in dxf] + [(f, "DWG") for f in older]
    made = []
    for start in range(0, len(sources), CHUNK):
        part = sources[start:start + CHUNK]
        for file_type in ("DXF", "DWG"):
            entries = [("M%04d" % (start + i + 1), f) for i, (f, t) in enumerate(part) if t == file_type]
            if entries:
                zvdwg(program, folder, "in%04d%s" % (start, file_type), "INPUT", file_type, entries)
        entries = [("M%04d" % (start + i + 1), os.path.join(out, "M%04d.dwg" % (start + i + 1)))
                   for i in range(len(part))]
        zvdwg(program, folder, "out%04d" % start, "OUTPUT", "DWG", entries)
        for i, (f, _) in enumerate(part):
            made.append((os.path.join(out, "M%04d.dwg" % (start + i + 1)), f))
    for model in ("SAMPLE", "PARENT", "OVERLAY1"):
        shutil.copy(os.path.join(ROOT, "examples", "store", "A", "PROJ", "DEMO", model + ".kvm"),
                    os.path.join(folder, "store", "A", "PROJ", "DEMO"))
        path = os.path.join(out, model + ".dwg")
        zvdwg(program, folder, "out" + model, "OUTPUT", "DWG", [(model, path)])
        made.append((path, "the sample store's " + model))
    return [(path, source) for path, source in made if os.path.exists(path) and release(path) == b"AC1012"]


def tracked_dwg():
    r = subprocess.run(["git", "-C", ROOT, "ls-files", "*.dwg", "*.DWG"], capture_output=True, text=True)
    return [os.path.join(ROOT, f) for f in r.stdout.split()]


def release(path):
    with open(path, "rb") as f:
        return f.read(6)


def messages(log):
    """The lines a run's log gives after its translation begins."""
    body = log.partition("==> Input translation begins ...")[2]
    return [line for line in body.splitlines() if line.strip()]


def told_something(lines):
    """Whether a run's messages hold more than the sentences of every run
    (wrapped over lines as the log wraps them)."""
    text = " ".join(lines)
    text = re.sub(r"The drawing file \S+\s+is\s+read\s+as\s+DWG\s+\.\.\.", "", text)
    text = re.sub(r"Filing the KAVRO model .*?\.\.\.", "", text)
    return text.replace("==> Input translation ends ...", "").strip() != ""


def elements(folder):
    path = os.path.join(folder, "store", "A", "PROJ", "DEMO", "R.kvm")
    if not os.path.exists(path):
        return None
    n = 0
    with open(path, encoding="latin-1") as f:
        for line in f:
            n += line.startswith("ELEMENT ")
    os.remove(path)
    return n


def read_all(program, folder, files):
    """Each file read by itself into the model R of its worker's store:
    file -> (exit code, element count or None when nothing was filed,
    messages)."""
    for k in range(WORKERS):
        store(os.path.join(folder, "w%d" % k))

    def work(k):
        out = {}
        where = os.path.join(folder, "w%d" % k)
        for path in files[k::WORKERS]:
            code, log = zvdwg(program, where, "read", "INPUT", "DWG", [("R", path)])
            out[path] = (code, elements(where), messages(log))
        return out

    got = {}
    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        for part in pool.map(work, range(WORKERS)):
            got.update(part)
    return got


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    before, after = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    folder = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else
                             os.path.join(ROOT, "build", "dwg13-reread-sweep"))
    files = [(f, "the tree") for f in tracked_dwg() if release(f) == b"AC1012"]
    made = copies(before, os.path.join(folder, "copies"))
    files += made
    source = dict(files)
    paths = [f for f, _ in files]
    print("%d release-13 files: %d of the tree, %d copies written (%d of LibreCAD's drawings)" %
          (len(paths), len(paths) - len(made), len(made),
           sum(1 for _, s in made if s.startswith(DRAWINGS))))
    runs = {}
    for tag, program in (("before", before), ("after", after)):
        runs[tag] = read_all(program, os.path.join(folder, tag), paths)
        filed = sum(1 for r in runs[tag].values() if r[1] is not None)
        print("%s: %d filed, %d exit 0, %d elements, %d with messages beyond the run's own" %
              (tag, filed, sum(1 for r in runs[tag].values() if r[0] == 0),
               sum(r[1] or 0 for r in runs[tag].values()),
               sum(1 for r in runs[tag].values() if told_something(r[2]))))
    refused = lost = gained = said = unsaid = 0
    told = collections.Counter()
    for path in paths:
        (c0, n0, m0), (c1, n1, m1) = runs["before"][path], runs["after"][path]
        where = "%s (%s)" % (path, source[path])
        if n0 is not None and n1 is None or c1 > c0:
            refused += 1
            print("  newly refused: %s: exit %d -> %d" % (where, c0, c1))
        if n0 is not None and n1 is not None and n1 != n0:
            lost += max(0, n0 - n1)
            gained += max(0, n1 - n0)
            print("  %s: %d elements before, %d after" % (where, n0, n1))
        new = [m for m in m1 if m not in m0]
        gone = [m for m in m0 if m not in m1]
        if new:
            said += 1
            for m in new:
                told[m[:110]] += 1
            print("  %s says anew: %s" % (where, " | ".join(new)[:400]))
        if gone:
            unsaid += 1
            print("  %s no longer says: %s" % (where, " | ".join(gone)[:400]))
    print("newly refused %d; elements lost %d, gained %d; files with new messages %d, with messages gone %d" %
          (refused, lost, gained, said, unsaid))
    for m, n in told.most_common():
        print("  %4d x %s" % (n, m))
    return 1 if refused or lost or said else 0


if __name__ == "__main__":
    sys.exit(main())
