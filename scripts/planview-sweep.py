#!/usr/bin/python3
"""LibreCAD's sample drawings (and the tree's sample DWG files) read by two builds of zvdwg's input direction
(an earlier one and this tree's), each into a fresh model store, and what
changed between them: drawings refused by one and not the other, elements
lost or gained, and elements filed at other places, with the entities of
the changed drawings whose extrusion is not the world's z axis (by kind:
turned over, (0, 0, -1), or tilted), which is what moves them.

    /usr/bin/python3 scripts/planview-sweep.py BEFORE AFTER [FOLDER]

BEFORE and AFTER are zvdwg programs (say main's build/release and this
tree's); FOLDER (default build/planview-sweep) holds the two runs.  The
drawings are the DXF files under /usr/share/librecad and the DWG files of
drawingfile/read/tests/samples; without LibreCAD's the sweep says so and
ends with 0, and without python3-ezdxf it does not count the extrusions.  Exit 1 when a drawing is newly refused or an element lost.
"""
import collections
import glob
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DRAWINGS = "/usr/share/librecad"
CHUNK = 200   # entries a run: one drawing that stops a run stops no more


SAMPLES = os.path.join(ROOT, "drawingfile", "read", "tests", "samples")


def drawings():
    found = []
    for ext in ("dxf", "DXF", "dwg", "DWG"):
        found += glob.glob(os.path.join(DRAWINGS, "**", "*." + ext), recursive=True)
    if not found:
        return []
    for ext in ("dwg", "DWG"):
        found += glob.glob(os.path.join(SAMPLES, "*." + ext))
    return sorted(set(found))


def run(program, folder, files):
    """Each drawing into model M<n> of a fresh store; the log and the exit
    code of each run."""
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(os.path.join(folder, "store", "A", "PROJ", "DEMO"))
    shutil.copytree(os.path.join(ROOT, "examples", "store", "S"), os.path.join(folder, "store", "S"))
    shutil.copy(os.path.join(ROOT, "examples", "sample.cfg"), folder)
    codes = []
    for start in range(0, len(files), CHUNK):
        part = files[start:start + CHUNK]
        entries = ",\n               ".join(
            '{"A", "PROJ", "DEMO", "M%04d", "%s"}' % (start + i + 1, f) for i, f in enumerate(part))
        name = "sweep%04d" % start
        with open(os.path.join(folder, name + ".lst"), "w") as lst:
            lst.write('config_file:\n  config_file_name = "sample.cfg";\n\n'
                      'direction_trans:\n  dir = "INPUT";\n  logfile = "%s.log";\n'
                      '  overwrite = "YES";\n  file_type = "DXF";\n\n'
                      'translations:\n  trans_list = %s;\n' % (name, entries))
        env = dict(os.environ, KAVRO_STORE="store")
        r = subprocess.run([program, name + ".lst"], cwd=folder, env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        codes.append(r.returncode)
    return codes


def models(folder):
    """Model name -> its ELEMENT lines (item type, subpart, words)."""
    out = {}
    for path in glob.glob(os.path.join(folder, "store", "A", "PROJ", "DEMO", "M*.kvm")):
        els = []
        for line in open(path, encoding="latin-1"):
            if line.startswith("ELEMENT "):
                head, _, words = line.partition(":")
                f = head.split()
                els.append((f[2], f[3], words.split()))
        out[os.path.basename(path)[:-4].rstrip()] = els
    return out


def extrusions(path):
    """Entities (of the model space and the blocks) whose extrusion is not
    (0, 0, 1), as (kind, "(0, 0, -1)" or "tilted") -> count."""
    import ezdxf
    counts = collections.Counter()
    try:
        doc = ezdxf.readfile(path)
    except Exception:   # a DWG file, or one ezdxf refuses
        return counts
    for layout in doc.blocks:   # the spaces' blocks among them
        for e in layout:
            # A LEADER's extrusion (group 210) is its normal.
            name = "extrusion" if e.dxf.is_supported("extrusion") else "normal_vector"
            if not e.dxf.is_supported(name) or not e.dxf.hasattr(name):
                continue
            x, y, z = e.dxf.get(name)
            length = (x * x + y * y + z * z) ** 0.5
            if length == 0 or (abs(x) <= 1e-9 * length and abs(y) <= 1e-9 * length and z > 0):
                continue
            flat = abs(x) <= 1e-9 * length and abs(y) <= 1e-9 * length
            counts[(e.dxftype(), "(0, 0, -1)" if flat else "tilted")] += 1
    return counts


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    before, after = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    folder = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else
                             os.path.join(ROOT, "build", "planview-sweep"))
    files = drawings()
    if not files:
        print("No drawings under %s: nothing to sweep." % DRAWINGS)
        return 0
    print("%d drawings" % len(files))
    codes = {}
    for tag, program in (("before", before), ("after", after)):
        codes[tag] = run(program, os.path.join(folder, tag), files)
        print("%s: runs ended with %s" % (tag, codes[tag]))
    old, new = models(os.path.join(folder, "before")), models(os.path.join(folder, "after"))
    filed_before = {m[:5] for m in old}
    filed_after = {m[:5] for m in new}
    refused = sorted(filed_before - filed_after)
    print("drawings filed before %d, after %d; newly refused: %d %s" %
          (len(filed_before), len(filed_after), len(refused), refused[:10]))
    lost = moved = 0
    changed = collections.Counter()
    by_type = collections.Counter()
    for name in sorted(set(old) | set(new)):
        a, b = old.get(name, []), new.get(name, [])
        if len(b) < len(a):
            lost += len(a) - len(b)
            print("  %s: %d elements before, %d after" % (name, len(a), len(b)))
        for x, y in zip(a, b):
            if x != y:
                moved += 1
                changed[name[:5]] += 1
                by_type[(x[0], y[0])] += 1
    print("elements lost: %d; elements filed otherwise: %d, in %d drawings" %
          (lost, moved, len(changed)))
    for (t0, t1), n in sorted(by_type.items()):
        print("  item type %s -> %s: %d" % (t0, t1, n))
    try:
        import ezdxf  # noqa: F401
    except ImportError:
        print("python3-ezdxf is missing: the extrusions are not counted")
        return 1 if refused or lost else 0
    why = collections.Counter()
    for m, n in sorted(changed.items()):
        path = files[int(m[1:]) - 1]
        counts = extrusions(path)
        why.update(counts)
        print("  %s %s: %d elements; %s" %
              (m, path, n,
               ", ".join("%d %s %s" % (c, k, w) for (k, w), c in sorted(counts.items())) or
               "no entity off the world's z axis"))
    print("entities off the world's z axis in the changed drawings:")
    for (kind, way), n in sorted(why.items()):
        print("  %s %s: %d" % (kind, way, n))
    return 1 if refused or lost else 0


if __name__ == "__main__":
    sys.exit(main())
