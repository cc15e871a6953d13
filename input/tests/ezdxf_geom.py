#!/usr/bin/python3
# Writes geom12.dxf (R12) and geom2000.dxf (R2000) into the folder given:
# the plain geometric kinds and polylines the input direction translates,
# and, in the R2000 file, an LWPOLYLINE it does not read.
import sys

import ezdxf


def common(msp, version):
    msp.add_line((0, 0), (10, 5))
    msp.add_circle((5, 5), 2)
    msp.add_arc((5, 5), 3, 0, 90)
    msp.add_point((1, 2))
    msp.add_solid([(0, 0), (2, 0), (0, 1), (2, 1)])
    msp.add_3dface([(0, 0, 0), (4, 0, 0), (4, 4, 0), (4, 4, 0)])
    msp.add_polyline2d([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
    msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)])


out = sys.argv[1]
doc = ezdxf.new("R12")
common(doc.modelspace(), "R12")
doc.saveas(out + "/geom12.dxf")

doc = ezdxf.new("R2000")
msp = doc.modelspace()
common(msp, "R2000")
msp.add_ellipse((10, 10), major_axis=(4, 0), ratio=0.5)
msp.add_ray((0, 0), (1, 0))
msp.add_xline((0, 0), (0, 1))
msp.add_lwpolyline([(0, 0), (5, 0), (5, 5)])
doc.saveas(out + "/geom2000.dxf")
