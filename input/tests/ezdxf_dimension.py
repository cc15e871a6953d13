#!/usr/bin/python3
# Writes dims.dxf (R2000) into the folder given: a horizontal linear, an
# aligned (its points 30 degrees apart from the x axis) and a radius
# DIMENSION, each under the extrusion (0, 0, -1) and under the tilted
# (0.3, -0.4, 0.866) normalised, rendered by ezdxf in a coordinate system
# whose z axis is the extrusion; and dims.txt, one line per DIMENSION in
# the drawing's order, saying where ezdxf draws it in the plan (the
# world's x and y):
#
#   linear ITYPE x13 y13 x14 y14 tx ty dir m
#   radius ITYPE cx cy ax ay tx ty m
#
# 13 and 14 the extension lines' origins, c the centre and a the point on
# the arc (world points, given as they stand), t the text's middle (an
# object point, through the dimension's system), dir the direction in
# degrees the dimension measures along in the plan, m what the dimension
# measures: the distance its own system draws, where the plan holds it
# (-1 under the tilted extrusion, whose plan shortens it).
import sys

import ezdxf
from ezdxf.math import UCS, Vec3


def xy(v):
    return "%.12g %.12g" % (v[0], v[1])


def main(folder):
    doc = ezdxf.new("R2000", setup=True)
    msp = doc.modelspace()
    lines = []
    for z in ((0.0, 0.0, -1.0), (0.3, -0.4, 0.866)):
        uz = Vec3(z).normalize()
        tilted = abs(uz.z) < 0.999
        ux = Vec3(0, 0, 1).cross(uz).normalize() if tilted else Vec3(-1, 0, 0)
        ucs = UCS(origin=(1, 2, 3), ux=ux, uz=uz)
        for kind in ("linear", "aligned", "radius"):
            if kind == "linear":
                r = msp.add_linear_dim(base=(3, 2.5), p1=(1, 0), p2=(5, 1), angle=0)
            elif kind == "aligned":
                r = msp.add_aligned_dim(p1=(-1, 1), p2=(3 * 0.8660254037844386 - 1, 2.5), distance=1)
            else:
                r = msp.add_radius_dim(center=(2, 2), radius=3, angle=45)
            r.render(ucs=ucs)
            d = r.dimension
            ocs = d.ocs()
            text = ocs.to_wcs(d.dxf.text_midpoint)
            if kind == "radius":
                m = -1 if tilted else d.get_measurement()
                lines.append("radius 1305 %s %s %s %.12g" % (xy(d.dxf.defpoint), xy(d.dxf.defpoint4), xy(text), m))
                continue
            p13, p14 = Vec3(d.dxf.defpoint2), Vec3(d.dxf.defpoint3)
            # The measuring direction: the rotation in the dimension's own
            # system, or the direction of its points for an aligned one.
            along = ocs.to_wcs(Vec3.from_deg_angle(d.dxf.angle)) if kind == "linear" else p14 - p13
            m = -1 if tilted else abs((p14 - p13).dot(along.normalize()))
            itype = 1300 if kind == "linear" and not tilted else (1302 if kind == "aligned" else 1303)
            lines.append("linear %d %s %s %s %.12g %.12g" % (itype, xy(p13), xy(p14), xy(text),
                                                             Vec3(along.x, along.y).angle_deg, m))
    doc.saveas(folder + "/dims.dxf")
    with open(folder + "/dims.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
