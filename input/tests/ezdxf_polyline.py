#!/usr/bin/python3
# Writes polyline2000.dxf (R2000) into the folder given, with 2-D
# polylines with bulges (one closed, one under extrusion (0, 0, -1)), a
# closed 3-D polyline, a polygon mesh closed in N and a polyface mesh, and
# polyline2000.txt: per POLYLINE, in file order, ezdxf's own view of it:
#   "C n" and n points along the curve in world coordinates (ezdxf's path,
#         flattened; a 3-D polyline's vertices, the first again when closed);
#   "M m n" and the m x n mesh vertices, row after row;
#   "F k", then per face "c" and its c corner points.
import sys

import ezdxf
import ezdxf.path

out = sys.argv[1]
doc = ezdxf.new("R2000")
msp = doc.modelspace()
entities = []
entities.append(msp.add_polyline2d([(0, 0, 0.5), (4, 0, 0), (5, 2, -1), (2, 3, 0)], format="xyb",
                                   close=True))
e = msp.add_polyline2d([(1, 1, 1.0), (3, 1, 0), (4, 2, -0.3), (6, 2, 0)], format="xyb",
                       dxfattribs={"extrusion": (0, 0, -1)})
entities.append(e)
entities.append(msp.add_polyline3d([(0, 0, 0), (3, 1, 2), (4, 4, -1)], close=True))
m = msp.add_polymesh(size=(3, 4))
for i in range(3):
    for j in range(4):
        m.set_mesh_vertex((i, j), (10 * i + j, j * j, i - j))
m.close(False, True)
entities.append(m)
pf = msp.add_polyface()
pf.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
pf.append_face([(1, 1, 0), (0, 1, 0), (0, 0, 0), (0.5, 0.5, 1)])
entities.append(pf)
doc.saveas(out + "/polyline2000.dxf")

with open(out + "/polyline2000.txt", "w") as f:
    for e in entities:
        if e.is_poly_face_mesh:
            faces = list(e.faces())
            f.write("F %d\n" % len(faces))
            for face in faces:
                corners = [v.dxf.location for v in face[:-1]]
                f.write("%d\n" % len(corners))
                for p in corners:
                    f.write("%.17g %.17g %.17g\n" % (p[0], p[1], p[2]))
        elif e.is_polygon_mesh:
            mc, nc = e.dxf.m_count, e.dxf.n_count
            f.write("M %d %d\n" % (mc, nc))
            for i in range(mc):
                for j in range(nc):
                    p = e.get_mesh_vertex((i, j)).dxf.location
                    f.write("%.17g %.17g %.17g\n" % (p[0], p[1], p[2]))
        else:
            if e.is_3d_polyline:
                pts = [v.dxf.location for v in e.vertices]
                if e.is_closed:
                    pts.append(pts[0])
            else:
                pts = list(ezdxf.path.make_path(e).flattening(0.0001))
            f.write("C %d\n" % len(pts))
            for p in pts:
                f.write("%.17g %.17g %.17g\n" % (p[0], p[1], p[2]))
