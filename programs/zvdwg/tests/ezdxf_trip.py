#!/usr/bin/python3
# The drawings of the round trip through zvdwg, written by python3-ezdxf:
#   ezdxf_trip.py write VERSION FILE   (VERSION R12 or R2000)
#   ezdxf_trip.py judge FILE           ezdxf's view of a file: per layer
#       and entity kind the count, then per layer the bounding box of the
#       geometry and each text (insertion point, height, string)
#   ezdxf_trip.py write-dims VERSION FILE   a drawing of every dimension kind
#   ezdxf_trip.py dims [--mtext-unturned] ORIGINAL WRITTEN [NDF]   what
#       each dimension of ORIGINAL draws (a DXF or DWG file) against WRITTEN
#       (a DXF file), and against the exploded parts of the DIMENSION
#       records of a neutral file NDF; --mtext-unturned: the original's
#       MTEXT texts are compared without their rotation
# Every kind the round trip carries: lines, arcs, circles, texts, 2-D
# polylines with bulges, a block inserted with its attribute, a linear
# dimension, solids, a 3-D face and a point on layer A; on layer B, in the
# R2000 drawing, the entities version 12 does not have: MTEXT, SPLINE
# (control points and fit points) and ELLIPSE.
import json
import math
import os
import re
import subprocess
import sys
from collections import Counter

import ezdxf
from ezdxf import bbox

JUDGES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts", "judges")


def write(version, path):
    doc = ezdxf.new(version)
    doc.layers.add("A")
    doc.layers.add("B")
    msp = doc.modelspace()
    a = {"layer": "A"}
    msp.add_line((0, 0), (40, 20), dxfattribs=a)
    msp.add_line((40, 20), (60, 0), dxfattribs=a)
    msp.add_arc((20, 40), 10, 30, 150, dxfattribs=a)
    msp.add_circle((70, 40), 5, dxfattribs=a)
    msp.add_text("PUMP", dxfattribs={"layer": "A", "height": 2.5}).set_placement((5, 60))
    msp.add_polyline2d([(80, 0, 0, 0, 0.5), (90, 0, 0, 0, 0), (90, 10), (80, 10)],
                       format="xyseb", close=True, dxfattribs=a)
    blk = doc.blocks.new(name="BOLT")
    blk.add_circle((0, 0), 2.5)
    blk.add_line((-2.5, 0), (2.5, 0))
    blk.add_attdef("SIZE", (0, 3), dxfattribs={"height": 1.0})
    msp.add_blockref("BOLT", (100, 20), dxfattribs=a).add_auto_attribs({"SIZE": "M6"})
    msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(60, 0), dxfattribs=a).render()
    msp.add_solid([(110, 0), (120, 0), (110, 10), (120, 10)], dxfattribs=a)
    msp.add_solid([(130, 0), (140, 0), (135, 8.660254037844386)], dxfattribs=a)
    msp.add_3dface([(150, 0, 0), (160, 0, 0), (160, 10, 0), (150, 10, 0)], dxfattribs=a)
    msp.add_point((5, 70), dxfattribs=a)
    if version != "R12":
        b = {"layer": "B"}
        msp.add_mtext("FIRST LINE\\PSECOND LINE", dxfattribs={"layer": "B", "char_height": 2.0}
                      ).set_location((0, 100))
        msp.add_spline(fit_points=[(0, 120), (10, 130), (20, 120), (30, 130)], dxfattribs=b)
        msp.add_open_spline([(40, 120), (50, 135), (60, 115), (70, 130)], degree=3, dxfattribs=b)
        msp.add_ellipse((100, 120), major_axis=(10, 0), ratio=0.5, dxfattribs=b)
    doc.saveas(path)


TEXT_KINDS = {"TEXT", "ATTRIB", "ATTDEF", "MTEXT"}


def _flat(entity):
    """The entity, or what an INSERT or a DIMENSION draws (its block's
    entities placed, an INSERT's attributes too), down to entities that
    are neither."""
    kind = entity.dxftype()
    if kind in ("INSERT", "DIMENSION"):
        try:
            parts = list(entity.virtual_entities())
        except Exception:
            parts = []
        if kind == "INSERT":
            parts += list(entity.attribs)
        for part in parts:
            yield from _flat(part)
    else:
        yield entity


def _text_line(layer, e):
    kind = e.dxftype()
    if kind == "MTEXT":
        p, h, s = e.dxf.insert, e.dxf.char_height, e.plain_text().replace("\n", "|")
    else:
        p, h, s = e.dxf.insert, e.dxf.height, e.dxf.text
    return "TEXT %s %.3f %.3f %.3f %s" % (layer, p.x, p.y, h, s)


def judge(path):
    """Only what the drawing itself holds: a text's box is measured with
    the fonts a machine has (with matplotlib's metrics where ezdxf can
    import it, else its own estimate), so the boxes are those of the
    geometry, and each text is given by its insertion point, height and
    string."""
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    counts = Counter((e.dxf.layer, e.dxftype()) for e in msp)
    for (layer, kind), n in sorted(counts.items()):
        print("COUNT", layer, kind, n)
    for layer in sorted({e.dxf.layer for e in msp}):
        flat = [f for e in msp if e.dxf.layer == layer for f in _flat(e)]
        box = bbox.extents(f for f in flat if f.dxftype() not in TEXT_KINDS)
        if box.has_data:
            print("BOX %s %.3f %.3f %.3f %.3f" % (layer, box.extmin.x, box.extmin.y,
                                                  box.extmax.x, box.extmax.y))
        for line in sorted(_text_line(layer, f) for f in flat if f.dxftype() in TEXT_KINDS):
            print(line)


# ---- Dimensions: what each one draws ----------------------------------------

def write_dims(version, path):
    """Every dimension kind ezdxf builds, its block rendered by ezdxf:
    linear at 0, 90 and 30 degrees, aligned, radius, diameter, angular of
    two lines and of three points, ordinates of x and y; and a linear one in
    a block inserted twice."""
    doc = ezdxf.new(version, setup=True)
    msp = doc.modelspace()
    msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(60, 0)).render()
    msp.add_linear_dim(base=(80, 10), p1=(70, 0), p2=(90, 20), angle=90).render()
    msp.add_linear_dim(base=(0, 30), p1=(0, 20), p2=(30, 40), angle=30).render()
    msp.add_aligned_dim(p1=(100, 0), p2=(130, 20), distance=5).render()
    msp.add_radius_dim(center=(0, 80), radius=10, angle=45).render()
    msp.add_diameter_dim(center=(40, 80), radius=10, angle=30).render()
    msp.add_angular_dim_2l(base=(90, 90), line1=((70, 70), (100, 70)),
                           line2=((70, 70), (90, 90))).render()
    msp.add_angular_dim_3p(base=(140, 90), center=(120, 70), p1=(150, 70), p2=(130, 90)).render()
    msp.add_ordinate_x_dim(feature_location=(160, 10), offset=(0, 15), origin=(150, 0)).render()
    msp.add_ordinate_y_dim(feature_location=(160, 10), offset=(15, 0), origin=(150, 0)).render()
    blk = doc.blocks.new(name="PLATE")
    blk.add_line((0, 0), (20, 0))
    blk.add_linear_dim(base=(0, -5), p1=(0, 0), p2=(20, 0)).render()
    msp.add_blockref("PLATE", (0, 150))
    msp.add_blockref("PLATE", (50, 150))
    doc.saveas(path)


# A part a dimension draws, as both sides can compare it: its kind, its
# coordinates and lengths, its angles (degrees), and for a text its string,
# height and place.
class Part:
    def __init__(self, kind, values, angles=(), text=None, height=0.0, place=None, turn=True):
        self.kind, self.values, self.angles = kind, list(values), list(angles)
        self.text, self.height, self.place = text, height, place
        self.turn = turn   # False: the angles are not compared

    def __repr__(self):
        if self.text is not None:
            return "TEXT %r h=%g at (%.6g, %.6g) angle %s" % (self.text, self.height, self.place[0],
                                                           self.place[1], self.angles)
        return "%s %s %s" % (self.kind, ["%.6g" % v for v in self.values], self.angles)


def _close(a, b):
    return abs(a - b) <= 1e-6 * max(1.0, abs(a), abs(b))


def _angle_close(a, b):
    d = (a - b) % 360.0
    return min(d, 360.0 - d) <= 1e-6 * 360.0


def _text(s):
    """A text as drawn: the percent codes of degree, diameter and plus-minus
    as the characters they stand for (ezdxf gives an MTEXT's diameter sign
    as the letter O with stroke)."""
    s = re.sub(r"(?i)%%d", "\u00b0", s)
    s = re.sub(r"(?i)%%c", "\u2300", s)
    s = re.sub(r"(?i)%%p", "\u00b1", s)
    return s.replace("\u2205", "\u2300").replace("\u00d8", "\u2300").strip()


def same_part(a, b):
    """The written part b draws what a did.  A text's place is compared
    within its own extent (its length at one height per character, and one
    height across): the output direction writes every text left-aligned at
    the start its layout works out with its own character widths, where the
    original may be centred on a point."""
    if a.kind != b.kind or len(a.values) != len(b.values) or len(a.angles) != len(b.angles):
        return False
    if not all(_close(x, y) for x, y in zip(a.values, b.values)):
        return False
    if a.turn and not all(_angle_close(x, y) for x, y in zip(a.angles, b.angles)):
        return False
    if a.text is None:
        return True
    if _text(a.text) != _text(b.text) or not _close(a.height, b.height):
        return False
    reach = (len(_text(a.text)) + 1) * a.height
    return math.hypot(a.place[0] - b.place[0], a.place[1] - b.place[1]) <= reach


def _vxy(v):
    return [v[0], v[1]]


def parts_of_ezdxf(entities, mtext_turn=True):
    out = []
    for e in entities:
        t = e.dxftype()
        if t == "LINE":
            out.append(Part(t, _vxy(e.dxf.start) + _vxy(e.dxf.end)))
        elif t == "ARC":
            out.append(Part(t, _vxy(e.dxf.center) + [e.dxf.radius], [e.dxf.start_angle, e.dxf.end_angle]))
        elif t == "CIRCLE":
            out.append(Part(t, _vxy(e.dxf.center) + [e.dxf.radius]))
        elif t in ("SOLID", "TRACE"):
            out.append(Part("SOLID", [c for i in range(4) for c in _vxy(e.dxf.get("vtx%d" % i))]))
        elif t == "POINT":
            out.append(Part(t, _vxy(e.dxf.location)))
        elif t == "INSERT":
            out.append(Part(t, _vxy(e.dxf.insert) + [e.dxf.xscale, e.dxf.yscale], [e.dxf.rotation]))
        elif t == "POLYLINE":
            out.append(Part(t, [c for v in e.vertices for c in _vxy(v.dxf.location)]))
        elif t == "TEXT":
            aligned = e.dxf.halign != 0 or e.dxf.valign != 0
            place = e.dxf.align_point if aligned and e.dxf.hasattr("align_point") else e.dxf.insert
            out.append(Part("TEXT", [], [e.dxf.rotation], e.dxf.text, e.dxf.height, _vxy(place)))
        elif t == "MTEXT":
            out.append(Part("TEXT", [], [e.get_rotation()], e.plain_text(), e.dxf.char_height,
                            _vxy(e.dxf.insert), mtext_turn))
        else:
            out.append(Part(t, []))
    return out


def _xy(p):
    return [p.get("x", 0.0), p.get("y", 0.0)]


def parts_of_judge(entities):
    """The same of the DWG judge's entities (angles there in radians)."""
    out = []
    deg = 180.0 / math.pi
    for e in entities:
        t = e.get("type", "")
        if t == "LINE":
            out.append(Part(t, _xy(e["startPoint"]) + _xy(e["endPoint"])))
        elif t == "ARC":
            out.append(Part(t, _xy(e["center"]) + [e["radius"]],
                            [e["startAngle"] * deg, e["endAngle"] * deg]))
        elif t == "CIRCLE":
            out.append(Part(t, _xy(e["center"]) + [e["radius"]]))
        elif t in ("SOLID", "TRACE"):
            out.append(Part("SOLID", [c for i in range(1, 5) for c in _xy(e["corner%d" % i])]))
        elif t == "POINT":
            out.append(Part(t, _xy(e["position"])))
        elif t == "INSERT":
            out.append(Part(t, _xy(e["insertionPoint"]) + [e["xScale"], e["yScale"]],
                            [e["rotation"] * deg]))
        elif t == "TEXT":
            aligned = e.get("halign", 0) != 0 or e.get("valign", 0) != 0
            place = _xy(e["endPoint"] if aligned else e["startPoint"])
            out.append(Part(t, [], [e.get("rotation", 0) * deg], e.get("text", ""),
                            e.get("textHeight", 0), place))
        elif t.startswith("POLYLINE"):
            out.append(Part("POLYLINE", [c for v in e.get("vertices", []) for c in _xy(v)]))
        elif t not in ("SEQEND", "VERTEX", "ATTRIB"):
            out.append(Part(t, []))
    return out


def dimension_blocks(path, mtext_turn=True):
    """Each DIMENSION's parts (those of its block), in file order, and the
    number of DIMENSION entities: those of ezdxf's reading of a DXF file, or
    of the DWG judge's of a DWG file (whose release-12 reading names no
    dimension's block: there the blocks named "*D" are the dimensions')."""
    if path.lower().endswith(".dwg"):
        try:
            run = subprocess.run(["node", os.path.join(JUDGES, "dwg_judge.mjs"), path],
                                 capture_output=True, text=True)
        except FileNotFoundError:
            # No node at all: the DWG judge is missing (exit status 4), as
            # when its modules are.
            print("the DWG judge could not read %s: node is missing" % path)
            sys.exit(4)
        if run.returncode != 0:
            print("the DWG judge could not read %s: %s" % (path, run.stdout.strip()))
            sys.exit(run.returncode)
        data = json.loads(run.stdout)
        blocks = data.get("tables", {}).get("BLOCK_RECORD", {}).get("entries", [])
        count = sum(1 for b in blocks for e in b.get("entities", []) if e.get("type") == "DIMENSION")
        return [parts_of_judge(b.get("entities", [])) for b in blocks
                if b.get("name", "").upper().startswith("*D")], count
    doc = ezdxf.readfile(path)
    dims = [e for layout in doc.blocks for e in layout if e.dxftype() == "DIMENSION"]
    return [parts_of_ezdxf(doc.blocks.get(d.dxf.geometry), mtext_turn) for d in dims], len(dims)


def _joined_cells(parts):
    """The texts of one line joined: the output direction lays out a
    character the text codes escape (Kavro's ">") as a text of its own,
    after the one before it on the same baseline, of its height and
    rotation."""
    out = []
    for p in parts:
        last = out[-1] if out else None
        if (p.text is not None and last is not None and last.text is not None
                and _close(p.height, last.height) and p.angles == last.angles):
            a = math.radians(p.angles[0]) if p.angles else 0.0
            dx, dy = p.place[0] - last.place[0], p.place[1] - last.place[1]
            if abs(-dx * math.sin(a) + dy * math.cos(a)) <= 1e-6 * max(1.0, abs(p.place[1])) and \
                    dx * math.cos(a) + dy * math.sin(a) > 0:
                last.text += p.text
                continue
        out.append(p)
    return out


def judge_dims(want, want_count, written, out):
    """Every dimension of the original is in the written file, and its
    block there holds each part the original's held, at its place; each
    original dimension is paired with a written one of its own."""
    have, have_count = dimension_blocks(written)
    have = [_joined_cells(h) for h in have]
    if have_count != want_count:
        out.append("%d DIMENSION entities written where the original has %d" % (have_count, want_count))
    left = list(range(len(have)))
    for n, parts in enumerate(want):
        def missing(i):
            pool = list(have[i])
            lost = []
            for p in parts:
                m = next((q for q in pool if same_part(p, q)), None)
                if m is None:
                    lost.append(p)
                else:
                    pool.remove(m)
            return lost, pool
        tried = [(i,) + missing(i) for i in left]
        best = min(tried, key=lambda t: len(t[1]) + len(t[2]), default=None)
        if best is None or best[1] or best[2]:
            out.append("dimension %d of the original (%d parts) has no written twin" % (n + 1, len(parts)))
            if best is not None:
                out += ["  closest lacks %r" % p for p in best[1]]
                out += ["  closest has %r more" % p for p in best[2]]
            continue
        left.remove(best[0])


def _ndf_parts(path):
    """The exploded groups of the DIMENSION records of a neutral file, each
    as the parts it draws (a group runs from the record's attribute line
    to ENDEXP), in the forms of _as_ndf."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").split("\n")
    groups, group, i = [], None, 0

    def reals(line):
        return [float(v) for v in line[10:].split()]

    deg = 180.0 / math.pi
    while i < len(lines):
        line = lines[i]
        key = line[:10].strip()
        if key == "ENDDIM":
            group = []
            i += 2
            continue
        if key == "ENDEXP":
            if group is not None:
                groups.append(group)
            group = None
        elif group is not None and key == "LINE":
            group.append(Part("LINE", reals(line)))
        elif group is not None and key == "POINT":
            group.append(Part("POINT", reals(line)))
        elif group is not None and key == "DITTO":
            scale = float(lines[i + 2].split()[1])
            group.append(Part("DITTO", reals(line) + reals(lines[i + 1]) + [scale]))
        elif group is not None and key == "ARC":
            group.append(Part("ARC", reals(line) + reals(lines[i + 1]) + reals(lines[i + 2])))
        elif group is not None and key == "MULTILINE":
            n = int(line[10:])
            group.append(Part("POLYGON", [v for k in range(n) for v in reals(lines[i + 1 + k])]))
        elif group is not None and key == "TEXT":
            x, y, angle, _ = reals(line)
            length = int(lines[i + 1].split()[0])
            height = reals(lines[i + 2])[0]
            text = "".join(lines[i + 3 + k][10:] for k in range(length // 120 + 1))
            group.append(Part("TEXT", [], [angle * deg], text, height, [x, y]))
        i += 1
    return groups


def _as_ndf(part):
    """A part as the neutral file gives it: an arc by its centre and end
    points, an insert as a ditto (position, the point one unit along its
    direction, scale), a SOLID as the polygon it fills (corners 1, 2, 4, 3
    and 1 again, repeats dropped)."""
    v, rad = part.values, math.pi / 180.0
    if part.kind == "ARC":
        ends = [c for a in part.angles for c in (v[0] + v[2] * math.cos(a * rad), v[1] + v[2] * math.sin(a * rad))]
        return Part("ARC", v[:2] + ends)
    if part.kind == "INSERT":
        a = part.angles[0] * rad
        return Part("DITTO", [v[0], v[1], v[0] + math.cos(a), v[1] + math.sin(a), v[2]])
    if part.kind == "SOLID":
        c = [v[2 * k:2 * k + 2] for k in (0, 1, 3, 2, 0)]
        pts = [c[0]] + [q for p, q in zip(c, c[1:]) if not (_close(p[0], q[0]) and _close(p[1], q[1]))]
        return Part("POLYGON", [x for q in pts for x in q])
    return part


def judge_ndf(want, ndf, out):
    """Every dimension of the original is written to the neutral file with
    the parts its block draws, each at its place (a text's as same_part
    says), a text's string compared by its letters, digits and points (the
    file codes the degree and diameter signs its own way)."""
    have = _ndf_parts(ndf)
    if len(have) != len(want):
        out.append("%d dimensions with their parts in the file, the original has %d" % (len(have), len(want)))
    left = list(range(len(have)))

    def plain(text):
        return re.sub(r"[^0-9A-Za-z.]", "", _text(text))

    for n, parts in enumerate(want):
        parts = [_as_ndf(p) for p in parts]
        for p in parts:
            if p.text is not None:
                p.text = plain(p.text)
        match = None
        for i in left:
            pool = [Part(q.kind, q.values, q.angles, plain(q.text), q.height, q.place)
                    if q.text is not None else q for q in have[i]]
            ok = len(pool) == len(parts)
            for p in parts if ok else []:
                m = next((q for q in pool if same_part(p, q)), None)
                if m is None:
                    ok = False
                    break
                pool.remove(m)
            if ok:
                match = i
                break
        if match is None:
            out.append("dimension %d of the original (%d parts: %s) has no twin in the neutral file"
                       % (n + 1, len(parts), parts))
        else:
            left.remove(match)


def judge_dimensions(original, written, ndf, mtext_turn):
    """Prints what differs and "same N dimensions"; exit status 0 or 1."""
    want, want_count = dimension_blocks(original, mtext_turn)
    out = []
    judge_dims(want, want_count, written, out)
    if ndf:
        judge_ndf(want, ndf, out)
    for line in out:
        print(line)
    print(("differ %d" % len(out)) if out else ("same %d dimensions" % len(want)))
    return 1 if out else 0


if sys.argv[1] == "write":
    write(sys.argv[2], sys.argv[3])
elif sys.argv[1] == "write-dims":
    write_dims(sys.argv[2], sys.argv[3])
elif sys.argv[1] == "dims":
    files = [a for a in sys.argv[2:] if a != "--mtext-unturned"] + [None]
    sys.exit(judge_dimensions(files[0], files[1], files[2], "--mtext-unturned" not in sys.argv))
else:
    judge(sys.argv[2])
