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
# date taken from the file's own text) and the value.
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


for version, name in (("R12", "r12"), ("R2000", "r2000")):
    path = os.path.join(out, name + ".dxf")
    build(version).saveas(path)
    describe(path)
    count(path)
