#!/usr/bin/python3
# Writes spline2000.dxf (R2000) into the folder given, with splines by
# control points (open uniform knots of ezdxf's own), by control points
# and weights, by fit points (with and without end tangents) and a closed
# one on periodic knots, and spline2000.txt: per SPLINE, in file order,
# "C n" and n points of the curve as ezdxf evaluates it, or "F n" and its
# n fit points.
import sys

import ezdxf

out = sys.argv[1]
doc = ezdxf.new("R2000")
msp = doc.modelspace()
splines = []
s = msp.add_open_spline([(0, 0), (10, 20), (30, 25), (50, 0), (60, 10), (80, 5)], degree=3)
splines.append(s)
s = msp.add_rational_spline([(0, 40), (20, 80), (40, 40), (60, 60)], [1, 2, 0.5, 1], degree=3)
splines.append(s)
s = msp.add_rational_spline([(100, 0), (100, 50), (50, 50)], [1, 0.7071067811865476, 1], degree=2)
splines.append(s)
s = msp.add_spline([(0, 100), (20, 120), (40, 100), (60, 130)])
splines.append(s)
s = msp.add_spline([(0, 200), (30, 220), (60, 200)])
s.dxf.start_tangent = (0, 1, 0)
s.dxf.end_tangent = (0, -1, 0)
splines.append(s)
s = msp.add_spline(dxfattribs={"degree": 3})
s.set_closed([(200, 0, 0), (260, 0, 0), (260, 60, 0), (200, 60, 0)])
splines.append(s)
doc.saveas(out + "/spline2000.dxf")

with open(out + "/spline2000.txt", "w") as f:
    for s in splines:
        if s.control_point_count():
            pts = list(s.construction_tool().approximate(4000))
            f.write("C %d\n" % len(pts))
        else:
            pts = list(s.fit_points)
            f.write("F %d\n" % len(pts))
        for p in pts:
            f.write("%.17g %.17g\n" % (p[0], p[1]))
