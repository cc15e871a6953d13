#!/usr/bin/python3
# The drawing of a DXF file as primitives in world coordinates, for the
# five-format trip (zvdwg_trip5.cpp):
#   ezdxf_explode.py write VERSION OUT BODY    runs the python3-ezdxf script
#       body in file BODY with doc (a new VERSION drawing) and msp (its
#       model space), then saves doc as OUT
#   ezdxf_explode.py list FILE                 the primitives of FILE
#   ezdxf_explode.py compare ORIGINAL BACK [OPTION ...]  the primitives of
#       the two matched kind by kind within 1e-6 of the original's size:
#       prints "size S", "matched N", then one line per primitive left
#       over, "only-original KIND ..." or "only-back KIND ...".  Options:
#       mtext-lines  each MTEXT of the original is the lines ezdxf's MTEXT
#                    explode (ezdxf.addons.MTextExplode) lays out, a TEXT per
#                    word, measured in ezdxf's monospaced font (a character as
#                    wide as its height times the width factor); they match
#                    within 1e-3 (the layout's line pitch is 1.667 of the
#                    height, rounded).  Lines of one word each compare whole.
#       drawn-text   strings compare as drawn: ezdxf's plain text, after the
#                    two codes ezdxf leaves as typed are read: "%%%" a percent
#                    sign, "%%nnn" the character numbered nnn.
# Model space is exploded recursively (INSERTs with their visible ATTRIBs,
# DIMENSIONs through their blocks); polylines become their LINE and ARC
# segments, so a polyline and lines that draw the same path are alike.
# What is compared, per kind: LINE its two ends (either order); ARC its
# centre, radius, two ends (either order) and middle; CIRCLE centre and
# radius; POINT its place; SOLID, TRACE and 3DFACE their corners; ELLIPSE
# its centre, major axis, ratio and parameters; TEXT and ATTRIB (as TEXT)
# and MTEXT their insertion point, height, rotation (by how far it moves
# the text's far end) and string; any other kind its name only.  Texts are judged by what the
# programs write, not by font metrics, so every machine judges alike.
import math
import sys

import ezdxf
from ezdxf import disassemble
from ezdxf.math import Vec3


def write(version, out, body_path):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    with open(body_path) as f:
        body = f.read()
    exec(compile(body, body_path, "exec"), {"ezdxf": ezdxf, "doc": doc, "msp": msp, "math": math})
    doc.saveas(out)


def wcs(e, p):
    """An entity's OCS point in world coordinates."""
    return e.ocs().to_wcs(Vec3(p))


def xy(v):
    return (float(v.x), float(v.y))


def hidden(e):
    if e.dxf.hasattr("invisible") and e.dxf.invisible:
        return True
    return e.dxftype() in ("ATTRIB", "ATTDEF") and bool(e.dxf.get("flags", 0) & 1)


def arc_of(e, center, radius, start, end):
    """An arc by its centre, radius, ends and middle, in world coordinates:
    an arc turned over by its extrusion runs the other way, which its ends
    (compared in either order) and middle do not show."""
    ocs = e.ocs()
    if end < start:
        end += 360.0
    mid = (start + end) / 2.0
    pts = []
    for a in (start, end, mid):
        r = math.radians(a)
        pts.append(xy(ocs.to_wcs(Vec3(center) + Vec3(math.cos(r), math.sin(r), 0) * radius)))
    c = xy(ocs.to_wcs(Vec3(center)))
    return ("ARC", [c[0], c[1], radius, pts[0][0], pts[0][1], pts[1][0], pts[1][1],
                    pts[2][0], pts[2][1]], None)


def primitive(e):
    """(kind, numbers, string) of a primitive, or None for what is not drawn."""
    t = e.dxftype()
    if hidden(e):
        return None
    if t == "LINE":
        return ("LINE", list(xy(Vec3(e.dxf.start)) + xy(Vec3(e.dxf.end))), None)
    if t == "ARC":
        return arc_of(e, e.dxf.center, e.dxf.radius, e.dxf.start_angle % 360.0, e.dxf.end_angle % 360.0)
    if t == "CIRCLE":
        c = xy(wcs(e, e.dxf.center))
        return ("CIRCLE", [c[0], c[1], e.dxf.radius], None)
    if t == "POINT":
        return ("POINT", list(xy(Vec3(e.dxf.location))), None)
    if t in ("SOLID", "TRACE", "3DFACE"):
        names = ["vtx0", "vtx1", "vtx2", "vtx3"]
        corners = []
        for n in names:
            if e.dxf.hasattr(n):
                p = Vec3(e.dxf.get(n))
                corners.append(xy(wcs(e, p) if t != "3DFACE" else p))
        # A triangle repeats its last corner: each corner once.
        unique = []
        for c in corners:
            if all(abs(c[0] - u[0]) + abs(c[1] - u[1]) > 1e-9 for u in unique):
                unique.append(c)
        return ("FACE" if t == "3DFACE" else "SOLID", [v for c in unique for v in c], None)
    if t in ("TEXT", "ATTRIB"):
        p = xy(wcs(e, e.dxf.insert))
        return ("TEXT", [p[0], p[1], e.dxf.height, e.dxf.get("rotation", 0.0) % 360.0], e.dxf.text)
    if t == "ELLIPSE":
        c, m = xy(Vec3(e.dxf.center)), xy(Vec3(e.dxf.major_axis))
        return ("ELLIPSE", [c[0], c[1], m[0], m[1], e.dxf.ratio, e.dxf.start_param, e.dxf.end_param], None)
    if t == "MTEXT":
        p = xy(Vec3(e.dxf.insert))
        return ("MTEXT", [p[0], p[1], e.dxf.char_height, e.get_rotation() % 360.0], e.text)
    return (t, [], None)


# Primitives placed by ezdxf's MTEXT layout (option mtext-lines), by id:
# matched within LAID_OUT_TOL.
LAID_OUT = set()
LAID_OUT_TOL = 1e-3


def mtext_lines(doc, e):
    """The TEXT entities ezdxf's MTEXT explode makes of e, in a scratch
    block of doc, measured in its monospaced font."""
    from ezdxf.addons import MTextExplode

    ezdxf.options.use_matplotlib = False
    scratch = doc.blocks.new(name="ZV_JUDGE_MTEXT_%d" % len(doc.blocks))
    with MTextExplode(scratch) as xpl:
        xpl.explode(e, destroy=False)
    return [t for t in scratch if t.dxftype() == "TEXT"]


def drawn(text):
    """A TEXT's string as drawn: "%%%" and "%%nnn" read, then ezdxf's plain
    text of the rest (the characters read stand apart from it)."""
    from ezdxf.tools.text import plain_text

    held, out, i = [], "", 0
    while i < len(text):
        if text.startswith("%%", i) and i + 2 < len(text):
            c = text[i + 2]
            n = 0
            while n < 3 and i + 2 + n < len(text) and text[i + 2 + n].isdigit():
                n += 1
            if c == "%" or n > 0:
                held.append("%" if c == "%" else chr(int(text[i + 2:i + 2 + n])))
                out += chr(0xE000 + len(held) - 1)
                i += 3 if c == "%" else 2 + n
                continue
        out += text[i]
        i += 1
    out = plain_text(out)
    return "".join(held[ord(ch) - 0xE000] if 0xE000 <= ord(ch) < 0xE000 + len(held) else ch
                   for ch in out)


def explode(path, options=()):
    doc = ezdxf.readfile(path)
    out = []
    todo = list(disassemble.recursive_decompose(doc.modelspace()))
    while todo:
        e = todo.pop(0)
        t = e.dxftype()
        if t in ("POLYLINE", "LWPOLYLINE"):
            # Segments (LINE, ARC), or a mesh's faces (3DFACE).
            todo[0:0] = list(e.virtual_entities())
            continue
        if t == "MTEXT" and "mtext-lines" in options and not hidden(e):
            for line in mtext_lines(doc, e):
                p = primitive(line)
                LAID_OUT.add(id(p))
                out.append(p)
            continue
        p = primitive(e)
        if p is not None:
            if "drawn-text" in options and p[0] == "TEXT":
                p = (p[0], p[1], drawn(p[2]))
            out.append(p)
    return out


def size_of(prims):
    xs, ys = [], []
    for kind, v, _ in prims:
        if kind in ("LINE", "POINT", "SOLID", "FACE"):
            xs += v[0::2]
            ys += v[1::2]
        elif kind in ("ARC", "CIRCLE"):
            xs += [v[0] - v[2], v[0] + v[2]]
            ys += [v[1] - v[2], v[1] + v[2]]
        elif kind in ("TEXT", "MTEXT"):
            xs.append(v[0])
            ys.append(v[1])
    if not xs:
        return 1.0
    return max(1.0, max(xs) - min(xs), max(ys) - min(ys), max(map(abs, xs + ys)))


def near(u, v, tol):
    return all(abs(x - y) <= tol for x, y in zip(u, v))


def alike(a, b, tol):
    if a[0] != b[0] or len(a[1]) != len(b[1]) or a[2] != b[2]:
        return False
    kind, u, v = a[0], a[1], b[1]
    if kind == "LINE":
        return near(u, v, tol) or near(u, v[2:4] + v[0:2], tol)
    if kind == "ARC":
        swapped = v[0:3] + v[5:7] + v[3:5] + v[7:9]
        return near(u, v, tol) or near(u, swapped, tol)
    if kind in ("SOLID", "FACE"):
        corners = [v[i:i + 2] for i in range(0, len(v), 2)]
        return all(any(near(u[i:i + 2], c, tol) for c in corners) for i in range(0, len(u), 2))
    for i, (x, y) in enumerate(zip(u, v)):
        if kind in ("TEXT", "MTEXT") and i == 3:
            # A turn moves the text's far end by the angle times its
            # length (about its height per character).
            d = abs(x - y) % 360.0
            reach = max(u[2], 1e-9) * max(1, len(a[2] or ""))
            if math.radians(min(d, 360.0 - d)) * reach > tol:
                return False
        elif abs(x - y) > tol:
            return False
    return True


def show(p):
    kind, v, s = p
    text = " ".join("%.9g" % x for x in v)
    return "%s %s%s" % (kind, text, "" if s is None else " %r" % s)


def compare(original, back, options=()):
    a, b = explode(original, options), explode(back, options)
    size = size_of(a)
    tol = 1e-6 * size
    used = [False] * len(b)
    left = []
    matched = 0
    for p in a:
        t = max(tol, LAID_OUT_TOL) if id(p) in LAID_OUT else tol
        for i, q in enumerate(b):
            if not used[i] and alike(p, q, t):
                used[i] = True
                matched += 1
                break
        else:
            left.append(p)
    print("size %.9g" % size)
    print("matched %d" % matched)
    for p in left:
        print("only-original", show(p))
    for i, q in enumerate(b):
        if not used[i]:
            print("only-back", show(q))


def main(argv):
    if len(argv) == 5 and argv[1] == "write":
        write(argv[2], argv[3], argv[4])
    elif len(argv) == 3 and argv[1] == "list":
        for p in explode(argv[2]):
            print(show(p))
    elif len(argv) >= 4 and argv[1] == "compare" and \
            all(o in ("mtext-lines", "drawn-text") for o in argv[4:]):
        compare(argv[2], argv[3], argv[4:])
    else:
        sys.stderr.write(__doc__ if __doc__ else "usage: see the head of this file\n")
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
