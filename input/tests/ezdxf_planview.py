#!/usr/bin/python3
# Writes seven drawings into the folder given, each with a file of
# where ezdxf draws what each entity becomes in the plan (the world's x
# and y), one line per element the input is to file, in the drawing's
# order:
#
#   down.dxf   world-coordinate kinds under the extrusion (0, 0, -1): an
#              ELLIPSE, two MTEXTs (one given by its rotation), a LEADER, a
#              TOLERANCE and a 3-D POLYLINE; a TEXT turned 30 degrees; and
#              a block BX (a LINE, a POINT, a CIRCLE and an ARC) inserted
#              unturned and turned 30 degrees;
#   up.dxf     under the tilted extrusion (0.3, -0.4, 0.866) normalised: a
#              CIRCLE, an ARC, BX inserted turned, and inserted with
#              unequal scales, a TEXT, a 2-D POLYLINE, one with a bulge, a
#              SOLID and a LINE, at elevations other than 0;
#   updown.dxf the same under (0.3, -0.4, -0.866) normalised;
#   flags.dxf  (version 12) TEXTs written forward, backward, upside down
#              and both (generation flags 0, 2, 4, 6), left-aligned and
#              middle-centred, each under no extrusion and under
#              (0, 0, -1); an INSERT whose ATTRIBs are written so; and a
#              CIRCLE at elevation 1000 whose extrusion lies 1e-7 off the
#              world's z axis;
#   aligned12.dxf, aligned2000.dxf, aligned2018.dxf (versions 12, 2000
#              and 2018) TEXTs and then an INSERT's ATTRIBs of each of the
#              15 alignments, written forward under no extrusion, backward
#              under (0, 0, -1) and both ways under no extrusion.
#
# Each NAME.txt line is one of:
#   curve ITYPE x y (five times)   the points at 0, 1/4, 1/2, 3/4 and the
#                                  whole of the curve's sweep (either way)
#   closed ITYPE x y (five times)  five points of a whole circle or ellipse
#                                  (which five points settle), wherever it
#                                  starts
#   points ITYPE n x y ...         the element's points, in order
#   corners ITYPE n x y ...        its points, in any order
#   text|mtext|tolerance x y a     where the text stands and its direction
#                                  (degrees); a middle-centre TEXT stands at
#                                  its alignment point, an MTEXT's line half
#                                  a character gap before its insertion point
#   start x y a mirror             where the glyphs of a left-aligned text
#                                  start as ezdxf draws them (on the
#                                  baseline), their direction and whether
#                                  they read mirrored
#   middle x y a mirror            the middle of a middle-centred text as
#                                  ezdxf draws it, and the same
#   baseline x y x y a mirror LABEL  the ends of a text's baseline as ezdxf
#                                  draws it (its first glyph at the first),
#                                  the same, and what the text is
#   ditto x y a mirror             a ditto's place, turn and mirror flag
#   draws n                        the n lines after it: the ditto's block
#                                  entities where ezdxf draws them (its
#                                  virtual entities)
#   insert n                       the n lines after it are an INSERT's
#                                  (which a DWG file holds after the other
#                                  entities)
import math
import sys

import ezdxf
from ezdxf.math import Vec3
from ezdxf.enums import TextEntityAlignment
from ezdxf.addons.drawing import Frontend, RenderContext
from ezdxf.addons.drawing.backend import Backend
from ezdxf.tools.fonts import FontMeasurements

DOWN = "\n210\n0.0\n220\n0.0\n230\n-1.0"
FRACTIONS = (0.0, 0.25, 0.5, 0.75, 1.0)


def xy(v):
    return "%.12g %.12g" % (v[0], v[1])


def sweep(start, end, turn):
    """The values at FRACTIONS of a sweep from start to end, end beyond
    start by less than a turn (a whole turn when they are equal)."""
    while end <= start:
        end += turn
    return [start + f * (end - start) for f in FRACTIONS]


def circle_points(e, start=0.0, end=360.0):
    return [Vec3(p) for p in e.vertices(sweep(start, end, 360.0))]


def curve(itype, points):
    return "curve %d %s" % (itype, " ".join(xy(p) for p in points))


def closed(itype, e):
    pts = [Vec3(p) for p in e.vertices([0, 72, 144, 216, 288])]
    return "closed %d %s" % (itype, " ".join(xy(p) for p in pts))


def points(itype, pts, kind="points"):
    return "%s %d %d %s" % (kind, itype, len(pts), " ".join(xy(p) for p in pts))


def angle(v):
    return math.degrees(math.atan2(v[1], v[0]))


def block(doc):
    bx = doc.blocks.new("BX")
    bx.add_line((1, 2), (6, 7))
    bx.add_point((3, 4))
    bx.add_circle((2, 1), 1)
    bx.add_arc((2, 1), 1.25, 20, 110)


def draws(insert):
    """An insert's block entities as ezdxf draws them."""
    out = []
    for e in insert.virtual_entities():
        kind = e.dxftype()
        if kind == "LINE":
            out.append(points(200, [e.dxf.start, e.dxf.end]))
        elif kind == "POINT":
            out.append(points(100, [e.dxf.location]))
        elif kind == "CIRCLE":
            out.append(closed(300, e))
        elif kind == "ARC":
            out.append(curve(300, circle_points(e, e.dxf.start_angle, e.dxf.end_angle)))
    return ["draws %d" % len(out)] + out


def ditto(insert):
    """Where the ditto stands, the plan's image of the block's x axis and
    whether the plan shows the block mirrored."""
    ocs = insert.ocs()
    r = math.radians(insert.dxf.rotation)
    sx = math.copysign(1.0, insert.dxf.xscale)
    sy = math.copysign(1.0, insert.dxf.yscale)
    ux = ocs.to_wcs(Vec3(math.cos(r), math.sin(r), 0) * sx)
    uy = ocs.to_wcs(Vec3(-math.sin(r), math.cos(r), 0) * sy)
    mirror = 1 if ux[0] * uy[1] - ux[1] * uy[0] < 0 else 0
    return "ditto %s %.12g %d" % (xy(ocs.to_wcs(insert.dxf.insert)), angle(ux), mirror)


def grouped(lines):
    return ["insert %d" % len(lines)] + lines


def text(e):
    ocs = e.ocs()
    d = ocs.to_wcs(Vec3.from_deg_angle(e.dxf.rotation))
    return "text %s %.12g" % (xy(ocs.to_wcs(e.dxf.align_point)), angle(d))


def put_down(path, kind):
    """The extrusion (0, 0, -1) put in by hand after the groups of the
    first entity of the kind, which ezdxf does not write for it."""
    text = open(path).read()
    at = text.index("\n%s\n" % kind)
    end = text.index("\n  0\n", at)
    open(path, "w").write(text[:end] + DOWN + text[end:])


def down(out):
    doc = ezdxf.new("R2000")
    block(doc)
    msp = doc.modelspace()
    d = {"extrusion": (0, 0, -1)}
    msp.add_ellipse((5, 2), (3, 0), 0.5, 0, math.pi / 2, dxfattribs=d)
    msp.add_mtext("Plan", dxfattribs=dict(d, insert=(7, 3), char_height=1, attachment_point=5))
    msp.add_mtext("Turned", dxfattribs=dict(d, insert=(2, 8), char_height=1, attachment_point=5,
                                            rotation=30))
    msp.add_leader([(1, 1), (4, 3), (6, 3)], dxfattribs={"normal_vector": (0, 0, -1)})
    msp.new_entity("TOLERANCE", dxfattribs=dict(d, insert=(2, 5), content="{\\Fgdt;j}%%v0.1",
                                                dimstyle="Standard", x_axis_vector=(0, 1, 0)))
    msp.add_polyline3d([(0, 0, 0), (4, 0, 0), (4, 3, 0)])
    msp.add_text("Turned", dxfattribs=dict(d, height=1, rotation=30)).set_placement(
        (3, 4), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_blockref("BX", (10, 0), dxfattribs=d)
    msp.add_blockref("BX", (10, 0), dxfattribs=dict(d, rotation=30))
    doc.saveas(out + "/down.dxf")
    put_down(out + "/down.dxf", "POLYLINE")

    doc = ezdxf.readfile(out + "/down.dxf")
    lines = []
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "ELLIPSE":
            tool = e.construction_tool()
            lines.append(curve(400, tool.vertices(sweep(e.dxf.start_param, e.dxf.end_param,
                                                        2 * math.pi))))
        elif kind == "MTEXT":
            lines.append("mtext %s %.12g" % (xy(e.dxf.insert), angle(e.ucs().ux)))
        elif kind == "LEADER":
            lines.append(points(1500, e.vertices[:2]))
            lines.append(points(210, e.vertices))
        elif kind == "TOLERANCE":
            lines.append("tolerance %s %.12g" % (xy(e.dxf.insert), angle(e.dxf.x_axis_vector)))
        elif kind == "POLYLINE":
            lines.append(points(210, list(e.points())))
        elif kind == "TEXT":
            lines.append(text(e))
        elif kind == "INSERT":
            lines += grouped([ditto(e)] + draws(e))
    open(out + "/down.txt", "w").write("\n".join(lines) + "\n")


def tilted(out, name, n):
    doc = ezdxf.new("R2000")
    block(doc)
    msp = doc.modelspace()
    d = {"extrusion": Vec3(n).normalize()}
    msp.add_circle((5, 6, 1), 2, dxfattribs=d)
    msp.add_arc((5, 0, 1), 1, 30, 200, dxfattribs=d)
    msp.add_blockref("BX", (10, 0, 1), dxfattribs=dict(d, rotation=30))
    msp.add_blockref("BX", (10, 0, 1), dxfattribs=dict(d, rotation=30, xscale=2, yscale=1))
    msp.add_text("Tilted", dxfattribs=dict(d, height=1, rotation=30)).set_placement(
        (3, 4, 1), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_polyline2d([(0, 0), (4, 0), (4, 3)], dxfattribs=dict(d, elevation=(0, 0, 1.5)))
    msp.add_polyline2d([(0, 0, 0, 0, 0.5), (4, 0), (4, 3)], format="xyseb",
                       dxfattribs=dict(d, elevation=(0, 0, 1.5)))
    msp.add_solid([(4, 0, 1), (2, 0, 1), (4, 1, 1), (2, 1, 1)], dxfattribs=d)
    msp.add_line((1, 2, 3), (6, 7, 8), dxfattribs=d)
    doc.saveas(out + "/" + name + ".dxf")

    doc = ezdxf.readfile(out + "/" + name + ".dxf")
    lines = []
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "CIRCLE":
            lines.append(closed(400, e))
        elif kind == "ARC":
            lines.append(curve(400, circle_points(e, e.dxf.start_angle, e.dxf.end_angle)))
        elif kind == "INSERT" and e.dxf.xscale == e.dxf.yscale:
            lines += grouped([ditto(e)])
        elif kind == "INSERT":
            # Exploded: its LINE and POINT where the plan view draws them;
            # its CIRCLE and ARC as multilines of placed points.
            exploded = []
            for v in e.virtual_entities():
                if v.dxftype() == "LINE":
                    exploded.append(points(200, [v.dxf.start, v.dxf.end]))
                elif v.dxftype() == "POINT":
                    exploded.append(points(100, [v.dxf.location]))
                else:
                    exploded.append("any 210")
            lines += grouped(exploded)
        elif kind == "TEXT":
            lines.append(text(e))
        elif kind == "POLYLINE" and not e.has_arc:
            ocs = e.ocs()
            z = e.dxf.elevation[2]
            lines.append(points(210, [ocs.to_wcs(Vec3(p[0], p[1], z)) for p in e.points()]))
        elif kind == "POLYLINE":
            for v in e.virtual_entities():
                if v.dxftype() == "LINE":
                    lines.append(points(200, [v.dxf.start, v.dxf.end]))
                else:
                    lines.append(curve(400, circle_points(v, v.dxf.start_angle, v.dxf.end_angle)))
        elif kind == "SOLID":
            c = list(e.wcs_vertices())
            lines.append(points(540, c + [c[0]], "corners"))
        elif kind == "LINE":
            lines.append(points(200, [e.dxf.start, e.dxf.end]))
    open(out + "/" + name + ".txt", "w").write("\n".join(lines) + "\n")


class Glyphs(Backend):
    """Where the drawing add-on puts each line of text: its transform
    (the line's baseline start at the origin, its direction along x);
    every character one cap height wide."""

    def __init__(self):
        super().__init__()
        self.lines = []

    def draw_text(self, text, transform, properties, cap_height):
        self.lines.append((text, transform, cap_height))

    def get_font_measurements(self, cap_height, font=None):
        # The font the input lays a text out by: capitals (the texts are
        # "AB"), the bottom of a line a third of its height below its
        # baseline.
        return FontMeasurements(baseline=0, cap_height=cap_height, x_height=cap_height,
                                descender_height=cap_height * 0.3333)

    def get_text_line_width(self, text, cap_height, font=None):
        return len(text) * cap_height

    def draw_point(self, *args):
        pass

    def draw_line(self, *args):
        pass

    def draw_filled_polygon(self, *args):
        pass

    def set_background(self, *args):
        pass

    def clear(self):
        pass

    def finalize(self):
        pass


def drawn(doc, entity):
    """The text lines ezdxf draws for the entity (a TEXT, or an INSERT's
    ATTRIBs): each line's text, transform, cap height, direction and
    whether it reads mirrored."""
    g = Glyphs()
    Frontend(RenderContext(doc), g).draw_layout(doc.modelspace(), filter_func=lambda e: e is entity)
    out = []
    for text, m, cap in g.lines:
        ux, uy = Vec3(m.transform_direction((1, 0, 0))), Vec3(m.transform_direction((0, 1, 0)))
        mirror = 1 if ux[0] * uy[1] - ux[1] * uy[0] < 0 else 0
        out.append((text, m, cap, ux, mirror))
    return out


def glyphs(doc, entity, middle):
    """A start line for each text line ezdxf draws for the entity, or a
    middle line for middle-centred ones."""
    out = []
    for text, m, cap, ux, mirror in drawn(doc, entity):
        o = Vec3(m.transform((0, 0, 0)))
        if middle:
            o = Vec3(m.transform((len(text) * cap / 2, cap / 2, 0)))
        out.append("%s %s %.12g %d" % ("middle" if middle else "start", xy(o), angle(ux), mirror))
    return out


def baselines(doc, entity, labels):
    """A baseline line for each text line ezdxf draws for the entity, each
    followed by its label."""
    lines, out = drawn(doc, entity), []
    assert len(lines) == len(labels), "ezdxf drew %d lines of %d" % (len(lines), len(labels))
    for (text, m, cap, ux, mirror), label in zip(lines, labels):
        ends = [Vec3(m.transform((x, 0, 0))) for x in (0, len(text) * cap)]
        out.append("baseline %s %s %.12g %d %s" % (xy(ends[0]), xy(ends[1]), angle(ux), mirror, label))
    return out


def flags(out):
    doc = ezdxf.new("R12")
    msp = doc.modelspace()
    bf = doc.blocks.new("BF")
    bf.add_point((0, 0))
    bf.add_attdef("TAG", (0, 0), dxfattribs={"height": 1})
    judged = []
    for ext in ((0, 0, 1), (0, 0, -1)):
        for g in (0, 2, 4, 6):
            for middle in (False, True):
                d = dict(height=1, rotation=30, text_generation_flag=g)
                if ext[2] < 0:
                    d["extrusion"] = ext
                t = msp.add_text("AB", dxfattribs=d)
                if middle:
                    t.set_placement((3, 4), align=TextEntityAlignment.MIDDLE_CENTER)
                else:
                    t.set_placement((3, 4))
                judged += glyphs(doc, t, middle)
    ins = msp.add_blockref("BF", (10, 0))
    for g, ext in ((0, (0, 0, 1)), (6, (0, 0, 1)), (2, (0, 0, -1)), (6, (0, 0, -1))):
        d = dict(height=1, rotation=30, text_generation_flag=g)
        if ext[2] < 0:
            d["extrusion"] = ext
        ins.add_attrib("TAG", "AB", (12, 2), dxfattribs=d)
    lines = [ditto(ins)]
    for line in glyphs(doc, ins, False):
        lines += ["any 1100", line]
    judged += grouped(lines)
    n = Vec3(1e-7, 0, 1).normalize()
    c = msp.add_circle((5, 6, 1000), 2, dxfattribs={"extrusion": n})
    judged.append(closed(400, c))
    doc.saveas(out + "/flags.dxf")
    open(out + "/flags.txt", "w").write("\n".join(judged) + "\n")


def alignments(out, name, version):
    """TEXTs, then an INSERT's ATTRIBs, of every alignment, written forward
    under no extrusion, backward under (0, 0, -1) and both ways under no
    extrusion (each reads forward), turned 30 degrees; those aligned or fit
    between two points run 4 along their turn."""
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    ba = doc.blocks.new("BA")
    ba.add_point((0, 0))
    ba.add_attdef("TAG", (0, 0), dxfattribs={"height": 1})
    along = Vec3.from_deg_angle(30, 4)
    rows = []
    for g, ext in ((0, (0, 0, 1)), (2, (0, 0, -1)), (6, (0, 0, 1))):
        for k, al in enumerate(TextEntityAlignment):
            d = dict(height=1, rotation=30, text_generation_flag=g)
            if ext[2] < 0:
                d["extrusion"] = ext
            label = "%s/flags%d/%s" % (al.name, g, "down" if ext[2] < 0 else "up")
            rows.append((Vec3(3 + 10 * g, 4 + 3 * k), al, d, label))
    judged = []
    for at, al, d, label in rows:
        t = msp.add_text("AB", dxfattribs=d)
        t.set_placement(at, at + along, align=al)
        judged += baselines(doc, t, [label])
    ins = msp.add_blockref("BA", (10, 0))
    for at, al, d, label in rows:
        at += Vec3(5, 0)
        ins.add_attrib("TAG", "AB", at, dxfattribs=d).set_placement(at, at + along, align=al)
    lines = [ditto(ins)]
    for line in baselines(doc, ins, [row[3] for row in rows]):
        lines += ["any 1100", line]
    judged += grouped(lines)
    doc.saveas(out + "/" + name + ".dxf")
    open(out + "/" + name + ".txt", "w").write("\n".join(judged) + "\n")


down(sys.argv[1])
tilted(sys.argv[1], "up", (0.3, -0.4, 0.866))
tilted(sys.argv[1], "updown", (0.3, -0.4, -0.866))
flags(sys.argv[1])
for name, version in (("aligned12", "R12"), ("aligned2000", "R2000"), ("aligned2018", "R2018")):
    alignments(sys.argv[1], name, version)
