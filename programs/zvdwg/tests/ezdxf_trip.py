#!/usr/bin/python3
# The drawings of the round trip through zvdwg, written by python3-ezdxf:
#   ezdxf_trip.py write VERSION FILE   (VERSION R12 or R2000)
#   ezdxf_trip.py judge FILE           ezdxf's view of a file: per layer
#       and entity kind the count, then per layer the bounding box
# Every kind the round trip carries: lines, arcs, circles, texts, 2-D
# polylines with bulges, a block inserted with its attribute, a linear
# dimension, solids, a 3-D face and a point on layer A; on layer B, in the
# R2000 drawing, the entities version 12 does not have: MTEXT, SPLINE
# (control points and fit points) and ELLIPSE.
import sys
from collections import Counter

import ezdxf
from ezdxf import bbox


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


def judge(path):
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    counts = Counter((e.dxf.layer, e.dxftype()) for e in msp)
    for (layer, kind), n in sorted(counts.items()):
        print("COUNT", layer, kind, n)
    for layer in sorted({e.dxf.layer for e in msp}):
        box = bbox.extents(e for e in msp if e.dxf.layer == layer)
        if box.has_data:
            print("BOX %s %.3f %.3f %.3f %.3f" % (layer, box.extmin.x, box.extmin.y,
                                                  box.extmax.x, box.extmax.y))


if sys.argv[1] == "write":
    write(sys.argv[2], sys.argv[3])
else:
    judge(sys.argv[2])
