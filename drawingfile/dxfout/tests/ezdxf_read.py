"""What python3-ezdxf, an independent DXF library, reads in a file: the
audit's errors and fixes, the entities of both spaces by type, the layer,
line-type, style and block names.  One fact per line."""
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in auditor.errors:
    print("error", e.message)
for f in auditor.fixes:
    print("fix", f.message)
counts = {}
for layout in (doc.modelspace(), doc.layouts.active_layout()):
    for e in layout:
        counts[e.dxftype()] = counts.get(e.dxftype(), 0) + 1
for name, n in sorted(counts.items()):
    print("count", name, n)
for layer in doc.layers:
    print("layer", layer.dxf.name)
for lt in doc.linetypes:
    print("ltype", lt.dxf.name)
for st in doc.styles:
    print("style", st.dxf.name)
for b in doc.blocks:
    if not b.name.upper().startswith(("*MODEL_SPACE", "*PAPER_SPACE")):
        print("block", b.name, len(b))
# Per entity of both layouts: its handle, and for the release-13 kinds the
# values a reader takes from their groups.
for layout in (doc.modelspace(), doc.layouts.active_layout()):
    for e in layout:
        print("handle", e.dxf.handle)
        t = e.dxftype()
        if t == "MTEXT":
            print("mtext", len(e.text), e.text[:12])
        elif t == "ELLIPSE":
            print("ellipse %g %g %g %g" % (e.dxf.center.x, e.dxf.ratio, e.dxf.start_param, e.dxf.end_param))
        elif t == "SPLINE":
            print("spline", len(e.control_points), len(e.fit_points), len(e.knots), len(e.weights))
        elif t == "LEADER":
            print("leader", " ".join("%g,%g" % (v[0], v[1]) for v in e.vertices))
        elif t == "MLINE":
            print("mline", len(e.vertices), e.dxf.style_name)
        elif t == "ARC":
            print("arc %g %g" % (e.dxf.start_angle, e.dxf.end_angle))
        if e.has_xdata("KAVRO"):
            print("xdata", t, len(e.get_xdata("KAVRO")))
