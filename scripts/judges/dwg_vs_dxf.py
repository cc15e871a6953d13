#!/usr/bin/env python3
"""Compares what the DWG judge reads of a DWG file with a DXF file of the
same drawing: every entity of the entities section and of every block, by
its type, layer and coordinates (each within 1e-9, relative above 1).

    python3 dwg_vs_dxf.py [--no-layers] [--polylines-one-short] FILE.dwg FILE.dxf

--no-layers leaves the entities' layers out of the comparison: the judge
reads every entity of a release-11/12 file as lying on layer "0" (so it
does with such files of other programs too).  An anonymous block ("*D0")
may come back under another name ("*D", "*U1") and in another order: the
judge's anonymous block holding the same entities stands for the DXF
file's.  The judge gives an angular dimension of two lines of a release-12
file the arc point (group 16) where other dimensions have their definition
point (group 10).  --polylines-one-short lets each POLYLINE of the judge
lack its last vertex: the judge reads release-13
POLYLINEs so (it reads those of release-11/12 files whole), and the caller
compares their vertices by other means.  Attributes, vertices and SEQENDs
the judge lists beside their owners are left out, as on the DXF side.
Every LAYER, LTYPE, STYLE and DIMSTYLE entry of the DXF file must be in
the DWG file's table too.

Prints one line per difference and a closing "same N entities" or
"differ N"; exit status 0 same, 1 differ, 3 the judge could not read the
DWG file, 4 the judge is missing.  The judge (dwg_judge.mjs beside this
script) is a black box: only its JSON output is read.
"""
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# The judge's points of each entity type, and the DXF groups that carry
# them (x in the group, y in group + 10, z in group + 20).
POINTS = {
    "LINE": (["startPoint", "endPoint"], [10, 11]),
    "POINT": (["position"], [10]),
    "CIRCLE": (["center"], [10]),
    "ARC": (["center"], [10]),
    "TEXT": (["startPoint"], [10]),
    "INSERT": (["insertionPoint"], [10]),
    "SHAPE": (["insertionPoint"], [10]),
    "SOLID": (["corner1", "corner2", "corner3", "corner4"], [10, 11, 12, 13]),
    "TRACE": (["corner1", "corner2", "corner3", "corner4"], [10, 11, 12, 13]),
    "3DFACE": (["corner1", "corner2", "corner3", "corner4"], [10, 11, 12, 13]),
    "DIMENSION": (["definitionPoint"], [10]),
    "ELLIPSE": (["center", "majorAxisEndPoint"], [10, 11]),
    "MTEXT": (["insertionPoint"], [10]),
    "RAY": (["firstPoint"], [10]),
    "XLINE": (["firstPoint"], [10]),
    "ATTDEF": ([], [10]),   # the judge's text.startPoint (from_judge)
}
RADIUS = {"CIRCLE", "ARC"}


def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def judge(path):
    try:
        run = subprocess.run(["node", os.path.join(HERE, "dwg_judge.mjs"), path],
                             capture_output=True, text=True)
    except FileNotFoundError:
        print("judge missing: no node")
        sys.exit(4)
    if run.returncode == 4:
        print("judge missing")
        sys.exit(4)
    if run.returncode != 0:
        print("judge could not read the file: " + run.stdout.strip())
        sys.exit(3)
    return json.loads(run.stdout)


def point(p):
    return [p.get("x", 0.0), p.get("y", 0.0)] + ([p["z"]] if "z" in p else [])


# What the judge may list beside its owner, as the DXF side reads it with
# its owner (vertices) or leaves out (attributes, SEQENDs).
SUBS = ("ATTRIB", "SEQEND", "VERTEX", "VERTEX2D", "VERTEX3D", "VERTEX_2D", "VERTEX_3D")


def from_judge(e):
    """(type, layer, points, radius) of one judged entity."""
    kind = e.get("type", "")
    if kind.startswith("POLYLINE") or kind in ("POLYFACE", "PMESH"):
        pts = [point(v) for v in e.get("vertices", [])]
        return ("POLYLINE", e.get("layer", ""), pts, None)
    pts = []
    if kind == "ATTDEF":
        pts = [point(e.get("text", {}).get("startPoint", {}))]
    elif kind in POINTS:
        pts = [point(e.get(k, {})) for k in POINTS[kind][0]]
    return (kind, e.get("layer", ""), pts, e.get("radius") if kind in RADIUS else None)


def judged(entities):
    return [from_judge(e) for e in entities if e.get("type", "") not in SUBS]


def dxf_entities(path):
    """Top-level entities and each block's, as (type, layer, points, radius)."""
    with open(path, newline="") as f:
        lines = f.read().split("\n")
    lines = [l.rstrip("\r") for l in lines]
    pairs = [(int(lines[i].strip()), lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    records, section = [], None
    for code, value in pairs:
        if code == 0:
            records.append([value, {}, section])
            if value == "ENDSEC":
                section = None
        elif records:
            if records[-1][0] == "SECTION" and code == 2:
                section = value
            records[-1][1].setdefault(code, []).append(value)
    release12 = any(i + 1 < len(pairs) and pairs[i][1] == "$ACADVER" and pairs[i + 1][1].strip() == "AC1009"
                    for i in range(len(pairs)))
    top, blocks, block, owner = [], {}, None, None
    for kind, groups, section in records:
        if section not in ("ENTITIES", "BLOCKS") or kind in ("SECTION", "ENDSEC"):
            continue
        if kind == "BLOCK":
            block = groups.get(2, [""])[0]
            blocks[block] = []
            continue
        if kind == "ENDBLK":
            block = None
            continue
        target = top if section == "ENTITIES" else blocks.get(block, [])
        if kind == "VERTEX" and owner is not None:
            owner[2].append(dxf_point(groups, 10))
            continue
        if kind in ("SEQEND", "ATTRIB", "VERTEX"):
            owner = None if kind == "SEQEND" else owner
            continue
        layer = groups.get(8, [""])[0]
        if kind == "POLYLINE":
            owner = ("POLYLINE", layer, [], None)
            target.append(owner)
            continue
        pts = [dxf_point(groups, g) for g in POINTS.get(kind, ([], []))[1]]
        if kind == "DIMENSION" and release12 and int(groups.get(70, ["0"])[0]) & 7 == 2:
            # The judge's point of a release-12 angular dimension of two
            # lines is the arc's (group 16).
            pts = [dxf_point(groups, 16)]
        radius = float(groups[40][0]) if kind in RADIUS and 40 in groups else None
        target.append((kind, layer, pts, radius))
    return top, blocks


def dxf_tables(path, names):
    """The entry names of each table of names, as the DXF file lists them."""
    with open(path, newline="") as f:
        lines = [l.rstrip("\r") for l in f.read().split("\n")]
    out = {n: [] for n in names}
    section, table, kind = None, None, None
    for i in range(0, len(lines) - 1, 2):
        code, value = int(lines[i].strip()), lines[i + 1]
        if code == 0:
            kind = value
            if value == "ENDSEC":
                section = None
            if value == "ENDTAB":
                table = None
        elif code == 2 and kind == "SECTION":
            section = value
        elif code == 2 and kind == "TABLE" and section == "TABLES":
            table = value
        elif code == 2 and table in out and kind == table:
            out[table].append(value)
    return out


def dxf_point(groups, g):
    return [float(groups.get(g + 10 * i, ["0"])[0]) for i in range(3)]


def same(a, b, layers, one_short=False):
    """a from the judge, b from the DXF file."""
    if one_short and a[0] == "POLYLINE" and b[0] == "POLYLINE" and b[2]:
        b = (b[0], b[1], b[2][:-1], b[3])
    if a[0] != b[0] or (layers and a[1] != b[1]) or len(a[2]) != len(b[2]):
        return False
    for p, q in zip(a[2], b[2]):
        if not all(close(x, y) for x, y in zip(p, q)):
            return False
    return a[3] is None or b[3] is None or close(a[3], b[3])


def compare(where, judged, written, out, layers, one_short):
    left = list(judged)
    for w in written:
        match = next((j for j in left if same(j, w, layers, one_short)), None)
        if match is None:
            out.append("%s: the DWG file lacks %s on layer %s at %s (%d points)"
                       % (where, w[0], w[1], w[2][:2], len(w[2])))
        else:
            left.remove(match)
    for j in left:
        out.append("%s: the DWG file has %s on layer %s at %s (%d points) more"
                   % (where, j[0], j[1], j[2][:2], len(j[2])))


def main():
    args = sys.argv[1:]
    layers = "--no-layers" not in args
    one_short = "--polylines-one-short" in args
    args = [a for a in args if a not in ("--no-layers", "--polylines-one-short")]
    dwg, dxf = args[0], args[1]
    data = judge(dwg)
    top, blocks = dxf_entities(dxf)
    out = []
    compare("entities", judged(data.get("entities", [])), top, out, layers, one_short)
    judged_blocks = [(b.get("name", ""), b.get("entities", []))
                     for b in data.get("tables", {}).get("BLOCK_RECORD", {}).get("entries", [])]
    taken = set()
    for name, written in blocks.items():
        if name.upper() in ("*MODEL_SPACE", "*PAPER_SPACE"):
            continue
        # An anonymous block ("*D0") may come back under another name:
        # by its letter only ("*D"), or renumbered ("*U1", and a name the
        # DXF file gives another anonymous block), and in another order;
        # each is paired with the first anonymous block of the DWG file
        # that holds the same entities, else with the first left.
        if name.startswith("*"):
            free = [i for i, (n, _) in enumerate(judged_blocks)
                    if n.startswith("*") and n.upper() not in ("*MODEL_SPACE", "*PAPER_SPACE")
                    and i not in taken]
            def alike(i):
                diff = []
                compare("", judged(judged_blocks[i][1]), written, diff, layers, one_short)
                return not diff
            at = next((i for i in free if alike(i)), free[0] if free else None)
        else:
            at = next((i for i, (n, _) in enumerate(judged_blocks) if n == name and i not in taken),
                      None)
        if at is None:
            out.append("block %s: not in the DWG file" % name)
            continue
        taken.add(at)
        compare("block " + name, judged(judged_blocks[at][1]), written, out, layers, one_short)
    # The table entries entities name: each of the DXF file's in the DWG file.
    judged_tables = data.get("tables", {})
    for table, entries in dxf_tables(dxf, ("LAYER", "LTYPE", "STYLE", "DIMSTYLE")).items():
        have = {e.get("name", "") for e in judged_tables.get(table, {}).get("entries", [])}
        for name in entries:
            if name not in have:
                out.append("table %s: %s not in the DWG file" % (table, name))
    for line in out:
        print(line)
    total = len(top) + sum(len(b) for b in blocks.values())
    print(("differ %d" % len(out)) if out else ("same %d entities" % total))
    sys.exit(1 if out else 0)


if __name__ == "__main__":
    main()
