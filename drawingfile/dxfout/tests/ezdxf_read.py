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
