#!/usr/bin/python3
# Writes extrusion12.dxf (R12) into the folder given: a LINE, a POINT, a
# 3DFACE, a CIRCLE, an ARC and a SOLID, each under the extrusion
# (0, 0, -1), and extrusion12.txt: for each, in the drawing's order, its
# kind and the world x and y of its first point (of a SOLID, the mean of
# its corners) as ezdxf places it.  Likewise extrusion2000.dxf (R2000) of
# a RAY and an XLINE with the extrusion (0, 0, -1) put in, and
# extrusion2000.txt with the world x and y of each one's point.
import sys

import ezdxf

DOWN = "\n210\n0.0\n220\n0.0\n230\n-1.0"


def put_down(path, kinds):
    """The extrusion (0, 0, -1) put in by hand after the groups of the
    first entity of each kind, which ezdxf does not write for them."""
    text = open(path).read()
    for kind in kinds:
        at = text.index("\n%s\n" % kind)
        end = text.index("\n  0\n", at)
        text = text[:end] + DOWN + text[end:]
    open(path, "w").write(text)


out = sys.argv[1]
doc = ezdxf.new("R12")
msp = doc.modelspace()
down = {"extrusion": (0, 0, -1)}
msp.add_line((1, 2), (6, 7), dxfattribs=down)
msp.add_point((3, 4), dxfattribs=down)
msp.add_3dface([(1, 0, 0), (2, 0, 0), (2, 2, 0), (1, 2, 0)])
msp.add_circle((5, 6), 2, dxfattribs=down)
msp.add_arc((5, 0), 1, 0, 90, dxfattribs=down)
msp.add_solid([(4, 0), (2, 0), (4, 1), (2, 1)], dxfattribs=down)
doc.saveas(out + "/extrusion12.dxf")

# ezdxf writes no extrusion for a 3DFACE: the group is put in by hand
# after its corners, as other programs write it.
put_down(out + "/extrusion12.dxf", ["3DFACE"])

doc = ezdxf.readfile(out + "/extrusion12.dxf")
with open(out + "/extrusion12.txt", "w") as f:
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "LINE":
            p = e.dxf.start
        elif kind == "POINT":
            p = e.dxf.location
        elif kind == "3DFACE":
            p = e.dxf.vtx0
        elif kind in ("CIRCLE", "ARC"):
            p = e.ocs().to_wcs(e.dxf.center)
        else:
            c = [e.ocs().to_wcs(e.dxf.get("vtx%d" % i)) for i in range(4)]
            p = (sum(v[0] for v in c) / 4, sum(v[1] for v in c) / 4)
        f.write("%s %.9g %.9g\n" % (kind, p[0], p[1]))

# A RAY and an XLINE have no extrusion: one put in is no part of where
# they stand, which ezdxf reads from their world points.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_ray((1, 2), (0, 1))
msp.add_xline((3, 4), (0.6, 0.8))
doc.saveas(out + "/extrusion2000.dxf")
put_down(out + "/extrusion2000.dxf", ["RAY", "XLINE"])
doc = ezdxf.readfile(out + "/extrusion2000.dxf")
with open(out + "/extrusion2000.txt", "w") as f:
    for e in doc.modelspace():
        f.write("%s %.9g %.9g\n" % (e.dxftype(), e.dxf.start[0], e.dxf.start[1]))
