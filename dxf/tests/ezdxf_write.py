# Writes with python3-ezdxf, an independent DXF library, the drawings the
# reader's tests load: r12.dxf (AC1009) and r2000.dxf (AC1015) in the
# folder given, each with entities of every kind the version-12 readers
# take (polylines of each kind, nested blocks with attributes,
# dimensions), a block with an attribute definition, kinds of later
# versions in r2000.dxf, and header variables set away from their
# defaults.  Beside each file, NAME.cnt gives the entities of each kind as
# ezdxf reads the file back (model space and the blocks that are not
# layouts; VERTEX and ATTRIB counted in their owners; BLOCK the
# definitions), one per line, tab-separated.  Beside each file,
# NAME.hdr lists the header variables as ezdxf reads the file back, one
# per line, tab-separated: the name, a kind (I integer, R real, T text,
# P point with its coordinates, D date as day and nine-digit fraction, the
# date taken from the file's own text) and the value.  NAME.obj and
# NAME.ref give the dictionaries, groups and multiline styles and the
# handle references they hold (see references()).
import collections
import os
import sys

import ezdxf

out = sys.argv[1]


def build(version):
    doc = ezdxf.new(version)
    doc.layers.add("WALLS", color=3)
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "WALLS"})
    msp.add_circle((1, 2), 3)
    msp.add_arc((0, 0), 2, 30, 120)
    msp.add_text("Kavro", dxfattribs={"height": 2.5})
    msp.add_polyline2d([(0, 0), (1, 0), (1, 1)])
    block = doc.blocks.new("PART")
    block.add_line((0, 0), (1, 1))
    block.add_attdef("TAG", (0, 0), dxfattribs={"height": 0.5})
    ref = msp.add_blockref("PART", (5, 5))
    ref.add_attrib("TAG", "value", (5, 5))
    # Every other kind the version-12 readers take.
    msp.add_point((3, 4), dxfattribs={"layer": "WALLS"})
    msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_trace([(0, 0), (1, 0), (0, 1), (1, 1)])
    msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
    msp.add_polyline2d([(0, 0), (2, 0), (2, 2)], close=True)
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)])
    mesh = msp.add_polymesh(size=(3, 3))
    for m in range(3):
        for n in range(3):
            mesh.set_mesh_vertex((m, n), (m, n, m * n))
    face = msp.add_polyface()
    face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
    nest = doc.blocks.new("NEST")
    nest.add_circle((0, 0), 1)
    inner = nest.add_blockref("PART", (1, 1))
    inner.add_attrib("TAG", "nested", (1, 1))
    inner.add_attrib("TAG2", "second", (1, 2))
    nest.add_polyline2d([(0, 0), (1, 1), (2, 0)])
    msp.add_blockref("NEST", (20, 20), dxfattribs={"xscale": 2})
    msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0)).render()
    if version != "R12":
        msp.add_lwpolyline([(0, 0), (2, 0), (2, 2)])
        msp.add_ellipse((0, 0), major_axis=(3, 0), ratio=0.5)
        msp.add_mtext("several\\Plines")
        # Every version-13 kind ezdxf and the readers both know.
        spline = msp.add_rational_spline([(0, 0), (1, 2), (3, 2), (4, 0)], [1, 0.5, 0.5, 1], degree=3)
        spline.fit_points = [(0, 0), (2, 2), (4, 0)]
        msp.add_mtext("piece " * 100)
        leader = msp.add_leader([(0, 0), (1, 1), (3, 1)])
        msp.add_xline((0, 0), (1, 0))
        msp.add_ray((0, 0), (0, 1))
        msp.new_entity("TOLERANCE", dxfattribs={"content": "{\\Fgdt;j}%%v0.1", "insert": (1, 1),
                                                "dimstyle": "Standard"})
        msp.add_mline([(0, 0), (5, 0), (5, 5)])
        group = doc.groups.new("KAVRO")
        group.extend([spline, leader])
        doc.rootdict.add_new_dict("KAVRO_DATA")
    h = doc.header
    h["$LTSCALE"] = 2.5
    h["$TEXTSIZE"] = 0.35
    h["$CLAYER"] = "WALLS"
    h["$ATTMODE"] = 2
    h["$LIMMAX"] = (420.0, 297.0)
    h["$INSBASE"] = (1.0, 2.0, 3.0)
    h["$ANGBASE"] = 90.0
    h["$DIMASZ"] = 0.125
    h["$USERR1"] = 1.0 / 3.0
    h["$USERI2"] = -7
    h["$TDCREATE"] = 2460000.123456789
    return doc


def raw_value(path, name):
    """The value line of a group-40 header variable, as written."""
    with open(path, "r", errors="replace") as f:
        lines = [l.rstrip("\r\n") for l in f]
    for i, l in enumerate(lines):
        if l.strip() == name and i + 2 < len(lines) and lines[i + 1].strip() == "40":
            return lines[i + 2].strip()
    return None


def describe(path):
    doc = ezdxf.readfile(path)
    rows = []
    for name in doc.header.varnames():
        value = doc.header[name]
        if name in ("$TDCREATE", "$TDUPDATE"):
            text = raw_value(path, name)
            if text is None or "." not in text:
                continue
            day, frac = text.split(".", 1)
            digits = "".join(c for c in frac if c.isdigit())
            rows.append((name[1:], "D", day, (digits + "000000000")[:9]))
        elif isinstance(value, bool):
            continue
        elif isinstance(value, int):
            rows.append((name[1:], "I", str(value)))
        elif isinstance(value, float):
            rows.append((name[1:], "R", repr(value)))
        elif isinstance(value, str):
            rows.append((name[1:], "T", value))
        else:
            try:
                coords = [repr(float(c)) for c in value]
            except TypeError:
                continue
            rows.append((name[1:], "P") + tuple(coords))
    with open(path[:-4] + ".hdr", "w") as f:
        for r in rows:
            f.write("\t".join(r) + "\n")


def count(path):
    doc = ezdxf.readfile(path)
    kinds = collections.Counter()
    layouts = [doc.modelspace()]
    layouts += [b for b in doc.blocks if not b.block_record.is_any_layout]
    for layout in layouts:
        for e in layout:
            kinds[e.dxftype()] += 1
            if e.dxftype() == "POLYLINE":
                kinds["VERTEX"] += len(e.vertices)
            if e.dxftype() == "INSERT":
                kinds["ATTRIB"] += len(e.attribs)
    kinds["BLOCK"] = len(list(doc.blocks))
    with open(path[:-4] + ".cnt", "w") as f:
        for k in sorted(kinds):
            f.write("%s\t%d\n" % (k, kinds[k]))


def references(path):
    """NAME.obj: the objects of each kind the readers take; NAME.ref: every
    handle reference (330, 340, 350, 360) of those objects and of LEADER
    and MLINE, as owner kind, owner handle, group code, target handle and
    the kind of the item that bears the target (- for none),
    tab-separated."""
    with open(path, "r", errors="replace") as f:
        lines = [l.strip() for l in f]
    pairs = [(lines[i], lines[i + 1]) for i in range(0, len(lines) - 1, 2)]
    kind_of, items, section, current = {}, [], None, None
    for code, value in pairs:
        if code == "0":
            current = [value, None, []]
            items.append(current)
            continue
        if code == "2" and current and current[0] == "SECTION":
            section = value
        if current is None:
            continue
        if (code == "5" and current[0] != "DIMSTYLE") or (code == "105" and current[0] == "DIMSTYLE"):
            current[1] = value
            kind_of[value] = current[0]
        elif code in ("330", "340", "350", "360"):
            current[2].append((code, value))
    objects = collections.Counter()
    with open(path[:-4] + ".ref", "w") as f:
        for kind, handle, refs in items:
            if kind in ("DICTIONARY", "GROUP", "MLINESTYLE"):
                objects[kind] += 1
            if kind not in ("DICTIONARY", "GROUP", "MLINESTYLE", "LEADER", "MLINE") or not handle:
                continue
            for code, r in refs:
                f.write("%s\t%s\t%s\t%s\t%s\n" % (kind, handle, code, r, kind_of.get(r, "-")))
    with open(path[:-4] + ".obj", "w") as f:
        for k in sorted(objects):
            f.write("%s\t%d\n" % (k, objects[k]))


for version, name in (("R12", "r12"), ("R2000", "r2000")):
    path = os.path.join(out, name + ".dxf")
    build(version).saveas(path)
    describe(path)
    count(path)
    references(path)
