# Writes with python3-ezdxf, an independent DXF library, a release-12 file
# (r12.dxf in the folder given) with entities of the kinds release 12 has,
# extended data on a LINE and one entity in paper space.  Beside it,
# r12.ent lists the entities of the ENTITIES section in file order as
# ezdxf reads the file back, one per line, tab-separated: the name, the
# handle, the layer, the colour, the paper-space flag, then the kind's
# values, each "n:" and a number (angles in degrees) or "s:" and a text.
# Last, an entity of a name no release knows is put in front of the
# section's first entity (ezdxf would not write it); the listing leaves it
# out, as a reader that passes it over must.
import sys

import ezdxf
from ezdxf.lldxf.tagger import ascii_tags_loader

out = sys.argv[1]
path = out + "/r12.dxf"

doc = ezdxf.new("R12")
doc.appids.new("KAVRO")
doc.layers.add("WALLS", color=3)
msp = doc.modelspace()
line = msp.add_line((0, 0, 0), (10, 5, 2), dxfattribs={"layer": "WALLS", "color": 1})
line.set_xdata("KAVRO", [(1000, "hello"), (1070, 7), (1010, (1.5, 2.5, 3.5))])
msp.add_circle((1, 2), 3, dxfattribs={"color": 256})
msp.add_arc((0, 0), 2, 30, 120)
msp.add_text("Kavro text", dxfattribs={"height": 2.5, "rotation": 30, "insert": (1, 1)})
msp.add_point((3, 4, 5))
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
msp.add_trace([(0, 0), (2, 0), (0, 2), (2, 2)])
msp.add_3dface([(0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1)])
msp.add_polyline2d([(0, 0), (2, 0, 0.5), (2, 2)], format="xyb", close=True)
msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)])
face = msp.add_polyface()
face.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)])
block = doc.blocks.new("PART")
block.add_line((0, 0), (1, 1))
block.add_attdef("TAG", (0, 0), dxfattribs={"height": 0.5})
ref = msp.add_blockref("PART", (5, 5), dxfattribs={"xscale": 2, "rotation": 45})
ref.add_attrib("TAG", "value", (5, 6))
msp.add_linear_dim(base=(0, 5), p1=(0, 0), p2=(10, 0)).render()
doc.layout().add_line((0, 0), (3, 3))
doc.saveas(path)

back = ezdxf.readfile(path)


def n(v):
    return "n:%r" % float(v)


def p(v):
    return [n(v[0]), n(v[1]), n(v[2] if len(v) > 2 else 0.0)]


def values(e):
    t = e.dxftype()
    d = e.dxf
    if t == "LINE":
        return p(d.start) + p(d.end)
    if t == "POINT":
        return p(d.location)
    if t == "CIRCLE":
        return p(d.center) + [n(d.radius)]
    if t == "ARC":
        return p(d.center) + [n(d.radius), n(d.start_angle), n(d.end_angle)]
    if t == "TEXT":
        return p(d.insert) + [n(d.height), n(d.rotation), "s:" + d.text]
    if t in ("SOLID", "TRACE", "3DFACE"):
        return p(d.vtx0) + p(d.vtx1) + p(d.vtx2) + p(d.vtx3)
    if t == "INSERT":
        return ["s:" + d.name] + p(d.insert) + [n(d.xscale), n(d.yscale), n(d.rotation)]
    if t == "ATTRIB":
        return ["s:" + d.tag, "s:" + d.text] + p(d.insert) + [n(d.height)]
    if t == "POLYLINE":
        return [n(d.flags)]
    if t == "VERTEX":
        return p(d.location) + [n(d.bulge), n(d.flags)] + [n(d.get(k, 0)) for k in ("vtx0", "vtx1", "vtx2", "vtx3")]
    if t == "DIMENSION":
        return ["s:" + d.geometry] + p(d.defpoint) + [n(d.dimtype)]
    return []


with open(path) as f:
    tags = list(ascii_tags_loader(f))
rows = []
in_entities = False
for i, tag in enumerate(tags):
    if tag.code == 2 and tag.value == "ENTITIES" and tags[i - 1].value == "SECTION":
        in_entities = True
        continue
    if not in_entities or tag.code != 0:
        continue
    if tag.value == "ENDSEC":
        break
    handle = tags[i + 1].value if tags[i + 1].code == 5 else ""
    e = back.entitydb.get(handle)
    d = e.dxf
    rows.append("\t".join([e.dxftype(), handle, d.layer, str(d.get("color", 256)),
                           str(d.get("paperspace", 0))] + values(e)))
with open(out + "/r12.ent", "w") as f:
    f.write("\n".join(rows) + "\n")

# The foreign entity, in front of the section's first entity.
with open(path) as f:
    text = f.read()
at = text.index("ENTITIES\n") + len("ENTITIES\n")
text = text[:at] + "  0\nKAVRO_WIPEOUT\n  8\n0\n 10\n1.0\n 20\n2.0\n" + text[at:]
with open(path, "w") as f:
    f.write(text)
