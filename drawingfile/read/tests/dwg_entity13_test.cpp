// Release-13 entities: every kind reader on a hand-built object (a table
// of fields written and expected), the common entity data and handle
// data, and the class-defined entities kept whole.
#include <cmath>

#include "dwgt_ent13.h"

namespace {

using Check = std::function<void(const DwgtReadBack &)>;

// One object and what it must read back as. The fields go behind the common entity data and the
// handles behind the common handles; either may be null when the kind has none of its own. Type
// and kind differ on purpose: types 7 and 8 both read as DWG_INSERT, and 10, 11 and 14 as
// DWG_VERTEX.
struct KindCase {
  const char *what;
  uint16_t type;
  dwg_EntityKind kind;
  DwgtWrite fields, handles;
  Check check;
};

// Three BD values, whose width depends on the value: 0, 0, 1 takes 6 bits in all. P2 below writes
// raw doubles, always 128 bits, so swapping the two would shift whatever follows.
void P3(DwgtBits &w, double x, double y, double z) { w.BD(x), w.BD(y), w.BD(z); }
void P2(DwgtBits &w, double x, double y) { w.RD(x), w.RD(y); }
// Exact comparison is right here, since the reader should return the very bits that were written.
void ExpectP(const double *p, double x, double y, double z) {
  EXPECT_EQ(p[0], x);
  EXPECT_EQ(p[1], y);
  EXPECT_EQ(p[2], z);
}
// Text options as TEXT, ATTRIB and ATTDEF write them.
void TextCommon(DwgtBits &w) {
  P2(w, 4, 5);       // alignment point
  P3(w, 0, 0, -1);   // extrusion
  w.BD(0.5);         // thickness
  w.BD(0.25);        // oblique
  w.BD(1.5);         // rotation
  w.BD(2.5);         // height
  w.BD(0.8);         // width factor
}
void ExpectTextCommon(const DwgtReadBack &r, const dwg_TextOptions &o) {
  EXPECT_EQ(o.align_x, 4);
  EXPECT_EQ(o.align_y, 5);
  ExpectP(r.header.extrusion, 0, 0, -1);
  // The flag is set because the extrusion is not 0, 0, 1. The LINE case, written with 0, 0, 1,
  // expects it clear.
  EXPECT_TRUE(r.header.flags & DWG_ENT_EXTRUSION);
  EXPECT_EQ(r.header.thickness, 0.5);
  EXPECT_EQ(o.oblique, 0.25);
  EXPECT_EQ(o.rotation, 1.5);
  EXPECT_EQ(o.height, 2.5);
  EXPECT_EQ(o.width_factor, 0.8);
  EXPECT_EQ(dwg_HandleValue(&o.style), 0x30u);
}
// The text style handle that ExpectTextCommon looks for. SHAPE and MTEXT use it as well.
DwgtWrite Style() {
  return [](DwgtBits &w) { w.H(5, 0x30); };
}
// Reads until the stream gives no more, so the size of the result also shows that nothing extra
// was stored. The block stays with its owner.
std::vector<double> Reals(dwg_StreamData *block) {
  std::vector<double> out;
  dwg_Stream *s = dwg_StreamOpenRead(block);
  double d;
  while (s && dwg_StreamReadReal(s, &d)) out.push_back(d);
  if (s) dwg_StreamClose(s);
  return out;
}
std::string Bytes(dwg_StreamData *block) {
  std::string out;
  dwg_Stream *s = dwg_StreamOpenRead(block);
  uint8_t c;
  while (s && dwg_StreamGetByte(s, &c)) out.push_back((char)c);
  if (s) dwg_StreamClose(s);
  return out;
}

// Other tests take their fields from the first two rows, LINE and CIRCLE, by index, so new rows
// belong behind those.
const KindCase kKinds[] = {
    {"LINE", 19, DWG_LINE,
     [](DwgtBits &w) { P3(w, 1, 2, 3), P3(w, 4, 5, 6), w.BD(0.75), P3(w, 0, 0, 1); }, nullptr,
     [](const DwgtReadBack &r) {
       ExpectP(r.data.line.start, 1, 2, 3);
       ExpectP(r.data.line.end, 4, 5, 6);
       EXPECT_EQ(r.header.thickness, 0.75);
       EXPECT_FALSE(r.header.flags & DWG_ENT_EXTRUSION);
     }},
    {"CIRCLE", 18, DWG_CIRCLE, [](DwgtBits &w) { P3(w, 1, 2, 0), w.BD(3), w.BD(0), P3(w, 0.6, 0, 0.8); },
     nullptr,
     [](const DwgtReadBack &r) {
       ExpectP(r.data.circle.centre, 1, 2, 0);
       EXPECT_EQ(r.data.circle.radius, 3);
       EXPECT_TRUE(r.header.flags & DWG_ENT_EXTRUSION);
     }},
    {"ARC", 17, DWG_ARC,
     [](DwgtBits &w) { P3(w, 1, 2, 0), w.BD(3), w.BD(0), P3(w, 0, 0, 1), w.BD(0.5), w.BD(2.5); }, nullptr,
     [](const DwgtReadBack &r) {
       EXPECT_EQ(r.data.arc.radius, 3);
       EXPECT_EQ(r.data.arc.start, 0.5);
       EXPECT_EQ(r.data.arc.end, 2.5);
     }},
    {"POINT", 27, DWG_POINT, [](DwgtBits &w) { P3(w, 7, 8, 9), w.BD(0), P3(w, 0, 0, 1), w.BD(0.3); }, nullptr,
     [](const DwgtReadBack &r) {
       ExpectP(r.data.point.location, 7, 8, 9);
       EXPECT_EQ(r.data.point.x_angle, 0.3);
     }},
    {"TEXT", 1, DWG_TEXT,
     [](DwgtBits &w) {
       w.BD(9), P2(w, 1, 2), TextCommon(w), w.TV("hello"), w.BS(2), w.BS(1), w.BS(3);
     },
     Style(),
     [](const DwgtReadBack &r) {
       // The elevation 9 is written ahead of the two-dimensional insertion point and becomes its
       // z.
       ExpectP(r.data.text.insert, 1, 2, 9);
       ExpectTextCommon(r, r.data.text.options);
       EXPECT_STREQ(r.data.text.text, "hello");
       EXPECT_EQ(r.data.text.options.generation, 2);
       EXPECT_EQ(r.data.text.options.halign, 1);
       EXPECT_EQ(r.data.text.options.valign, 3);
     }},
    {"ATTRIB", 2, DWG_ATTRIB,
     [](DwgtBits &w) {
       w.BD(0), P2(w, 1, 2), TextCommon(w), w.TV("val"), w.BS(0), w.BS(4), w.BS(0), w.TV("TAG"), w.BS(12),
           w.RC(9);
     },
     Style(),
     [](const DwgtReadBack &r) {
       ExpectTextCommon(r, r.data.attrib.options);
       EXPECT_STREQ(r.data.attrib.value, "val");
       EXPECT_STREQ(r.data.attrib.tag, "TAG");
       EXPECT_EQ(r.data.attrib.options.halign, 4);
       EXPECT_EQ(r.data.attrib.field_length, 0) << "not kept for an ATTRIB";
       // The 9 stands behind the field length of 12, so reading it correctly shows that the length
       // was read past even though it is not kept.
       EXPECT_EQ(r.data.attrib.flags, 9);
     }},
    {"ATTDEF", 3, DWG_ATTDEF,
     [](DwgtBits &w) {
       w.BD(0), P2(w, 1, 2), TextCommon(w), w.TV("dflt"), w.BS(0), w.BS(0), w.BS(2), w.TV("TAG"), w.BS(12),
           w.RC(2), w.TV("Prompt?");
     },
     Style(),
     [](const DwgtReadBack &r) {
       ExpectTextCommon(r, r.data.attdef.options);
       EXPECT_STREQ(r.data.attdef.value, "dflt");
       EXPECT_STREQ(r.data.attdef.tag, "TAG");
       EXPECT_STREQ(r.data.attdef.prompt, "Prompt?");
       EXPECT_EQ(r.data.attdef.field_length, 12);
       EXPECT_EQ(r.data.attdef.flags, 2);
       EXPECT_EQ(r.data.attdef.options.valign, 2);
     }},
    {"MINSERT: zero scale and counts", 8, DWG_INSERT,
     [](DwgtBits &w) {
       // The scales are 0, -2 and 1e-13. Zero and the nearly zero value read as 1, while the
       // negative one is kept because it mirrors the block. A column count of 0 likewise becomes
       // 1.
       P3(w, 1, 2, 3), w.BD(0), w.BD(-2), w.BD(1e-13), w.BD(0.5), P3(w, 0, 0, 1), w.Bit(0), w.BS(0), w.BS(3),
           w.BD(10), w.BD(20);
     },
     [](DwgtBits &w) { w.H(5, 0x40); },
     [](const DwgtReadBack &r) {
       const dwg_InsertData &in = r.data.insert;
       ExpectP(in.insert, 1, 2, 3);
       EXPECT_EQ(in.x_scale, 1.0);
       EXPECT_EQ(in.y_scale, -2);
       EXPECT_EQ(in.z_scale, 1.0);
       EXPECT_EQ(in.rotation, 0.5);
       EXPECT_EQ(in.columns, 1);
       EXPECT_EQ(in.rows, 3);
       EXPECT_EQ(in.column_spacing, 10);
       EXPECT_EQ(in.row_spacing, 20);
       EXPECT_EQ(dwg_HandleValue(&in.block), 0x40u);
       EXPECT_EQ(in.attribs_follow, 0);
     }},
    {"INSERT", 7, DWG_INSERT,
     [](DwgtBits &w) { P3(w, 1, 2, 3), w.BD(2), w.BD(2), w.BD(2), w.BD(0), P3(w, 0, 0, 1), w.Bit(0); },
     [](DwgtBits &w) { w.H(5, 0x40); },
     [](const DwgtReadBack &r) {
       // Type 7 has no counts or spacings in its data, so the reader must fill in one row and one
       // column itself.
       EXPECT_EQ(r.data.insert.rows, 1);
       EXPECT_EQ(r.data.insert.columns, 1);
       EXPECT_EQ(r.data.insert.row_spacing, 0);
     }},
    {"2-D vertex, negative start width", 10, DWG_VERTEX,
     [](DwgtBits &w) { w.RC(1), P3(w, 1, 2, 0), w.BD(-0.5), w.BD(0.25), w.BD(0.1); }, nullptr,
     [](const DwgtReadBack &r) {
       // A negative start width of -0.5 means one width for both ends, and no end width follows. A
       // reader that expected one would take the bulge 0.25 for it and be off by a value from
       // there on.
       const dwg_VertexData &v = r.data.vertex;
       EXPECT_EQ(v.flags, 1);
       EXPECT_EQ(v.start_width, 0.5);
       EXPECT_EQ(v.end_width, 0.5);
       EXPECT_EQ(v.bulge, 0.25);
       EXPECT_EQ(v.tangent, 0.1);
       EXPECT_EQ(v.start_width_present, 1);
     }},
    {"2-D vertex", 10, DWG_VERTEX,
     [](DwgtBits &w) { w.RC(0), P3(w, 1, 2, 0), w.BD(0), w.BD(0.3), w.BD(0), w.BD(0); }, nullptr,
     [](const DwgtReadBack &r) {
       EXPECT_EQ(r.data.vertex.end_width, 0.3);
       // The start width is written as 0 and so counts as not present, while 0.3 at the end does.
       EXPECT_EQ(r.data.vertex.start_width_present, 0);
       EXPECT_EQ(r.data.vertex.end_width_present, 1);
     }},
    {"3-D vertex", 11, DWG_VERTEX, [](DwgtBits &w) { w.RC(32), P3(w, 1, 2, 3); }, nullptr,
     [](const DwgtReadBack &r) {
       EXPECT_EQ(r.data.vertex.flags, 32);
       ExpectP(r.data.vertex.location, 1, 2, 3);
     }},
    {"polyface face", 14, DWG_VERTEX, [](DwgtBits &w) { w.BS(1), w.BS(2), w.BS(65533), w.BS(0); }, nullptr,
     [](const DwgtReadBack &r) {
       // The 128 is not in the data; the reader adds it for this type. The four indices are
       // signed, so 65533 is -3, and the final 0 is unused, which leaves a count of 3.
       EXPECT_EQ(r.data.vertex.flags, 128);
       EXPECT_EQ(r.data.vertex.face_count, 3);
       EXPECT_EQ(r.data.vertex.faces[2], -3);
     }},
    {"3-D polyline", 16, DWG_POLYLINE, [](DwgtBits &w) { w.RC(0xAA), w.RC(1); },
     [](DwgtBits &w) { w.H(4, 0), w.H(4, 0), w.H(3, 0x101); },
     [](const DwgtReadBack &r) { EXPECT_EQ(r.data.polyline.flags, 9); }},
    {"polygon mesh", 30, DWG_POLYLINE,
     [](DwgtBits &w) { w.BS(16), w.BS(6), w.BS(3), w.BS(4), w.BS(5), w.BS(7); },
     [](DwgtBits &w) { w.H(4, 0), w.H(4, 0), w.H(3, 0x101); },
     [](const DwgtReadBack &r) {
       // The six shorts are given different values, so that two fields read in the wrong order
       // would show.
       const dwg_PolylineData &p = r.data.polyline;
       EXPECT_EQ(p.flags, 16);
       EXPECT_EQ(p.curve_type, 6);
       EXPECT_EQ(p.m_count, 3);
       EXPECT_EQ(p.n_count, 4);
       EXPECT_EQ(p.m_density, 5);
       EXPECT_EQ(p.n_density, 7);
     }},
    {"polyface mesh", 29, DWG_POLYLINE, [](DwgtBits &w) { w.BS(8), w.BS(2); },
     [](DwgtBits &w) { w.H(4, 0), w.H(4, 0), w.H(3, 0x101); },
     [](const DwgtReadBack &r) {
       // As with the face, the 64 comes from the object's type; the data holds the two counts
       // alone.
       EXPECT_EQ(r.data.polyline.flags, 64);
       EXPECT_EQ(r.data.polyline.m_count, 8);
       EXPECT_EQ(r.data.polyline.n_count, 2);
     }},
    {"linear DIMENSION", 21, DWG_DIMENSION,
     [](DwgtBits &w) {
       P3(w, 0, 0, 1), P2(w, 5, 6), w.BD(2), w.Bits(0, 7), w.Bit(1), w.TV("<>mm"), w.BD(0.1), w.BD(0.2),
           w.BD(1), w.BD(1), w.BD(1), w.BD(0), P2(w, 0, 0), P3(w, 1, 1, 2), P3(w, 3, 1, 2), P3(w, 3, 4, 2),
           w.BD(0.3), w.BD(0.4);
     },
     [](DwgtBits &w) { w.H(5, 0x50), w.H(5, 0x51); },
     [](const DwgtReadBack &r) {
       const dwg_DimensionData &d = r.data.dimension;
       // The last of the eight flag bits is 1 here, so 128 is not added to the type. The ordinate
       // case writes 0 there.
       EXPECT_EQ(d.type, 0);
       EXPECT_EQ(d.text_x, 5);
       EXPECT_EQ(d.text_y, 6);
       EXPECT_EQ(d.elevation, 2);
       EXPECT_STREQ(d.text, "<>mm");
       EXPECT_EQ(d.text_rotation, 0.1);
       EXPECT_EQ(d.horizontal, 0.2);
       // Scales of 1, a rotation of 0 and an insertion point of 0, 0 are what a dimension without
       // a clone transform looks like.
       EXPECT_EQ(d.clone_present, 0);
       // A linear dimension stores points 13 and 14 first and point 10 last, while the ordinate
       // one starts with point 10. The points differ so that a mix-up shows.
       ExpectP(d.point13, 1, 1, 2);
       ExpectP(d.point14, 3, 1, 2);
       ExpectP(d.point10, 3, 4, 2);
       EXPECT_EQ(d.oblique, 0.3);
       EXPECT_EQ(d.rotation, 0.4);
       EXPECT_EQ(dwg_HandleValue(&d.dimstyle), 0x50u);
       EXPECT_EQ(dwg_HandleValue(&d.block), 0x51u);
     }},
    {"ordinate DIMENSION", 20, DWG_DIMENSION,
     [](DwgtBits &w) {
       P3(w, 0, 0, 1), P2(w, 5, 6), w.BD(0), w.Bits(0, 7), w.Bit(0), w.TV(""), w.BD(0), w.BD(0), w.BD(1),
           w.BD(1), w.BD(1), w.BD(0), P2(w, 7, 8), P3(w, 1, 0, 0), P3(w, 2, 0, 0), P3(w, 3, 0, 0), w.RC(1);
     },
     [](DwgtBits &w) { w.H(5, 0x50), w.H(5, 0x51); },
     [](const DwgtReadBack &r) {
       const dwg_DimensionData &d = r.data.dimension;
       // Put together from three places: 6 for the ordinate kind, 64 from the closing byte of 1,
       // and 128 because the last flag bit is 0.
       EXPECT_EQ(d.type, 128 | 64 | 6);
       // The insertion point 7, 8 alone makes the difference to the linear case, whose scales and
       // rotation are the same.
       EXPECT_EQ(d.clone_present, 1);
       ExpectP(d.clone_insert, 7, 8, 0);
       ExpectP(d.point10, 1, 0, 0);
       ExpectP(d.point14, 3, 0, 0);
     }},
    {"angular 2-line DIMENSION", 24, DWG_DIMENSION,
     [](DwgtBits &w) {
       P3(w, 0, 0, 1), P2(w, 5, 6), w.BD(3), w.Bits(0, 7), w.Bit(1), w.TV(""), w.BD(0), w.BD(0), w.BD(1),
           w.BD(1), w.BD(1), w.BD(0), P2(w, 0, 0), P2(w, 9, 9), P3(w, 1, 0, 0), P3(w, 2, 0, 0), P3(w, 3, 0, 0),
           P3(w, 4, 0, 0);
     },
     [](DwgtBits &w) { w.H(5, 0x50), w.H(5, 0x51); },
     [](const DwgtReadBack &r) {
       const dwg_DimensionData &d = r.data.dimension;
       EXPECT_EQ(d.type, 2);
       // The arc point is stored with x and y only and takes its z from the dimension's elevation,
       // 3.
       ExpectP(d.arc_point, 9, 9, 3);
       ExpectP(d.point15, 3, 0, 0);
       ExpectP(d.point10, 4, 0, 0);
     }},
    {"3DFACE", 28, DWG_3DFACE,
     [](DwgtBits &w) { P3(w, 0, 0, 0), P3(w, 1, 0, 0), P3(w, 1, 1, 0), P3(w, 0, 1, 1), w.BS(5); }, nullptr,
     [](const DwgtReadBack &r) {
       ExpectP(r.data.face.corners[3], 0, 1, 1);
       EXPECT_EQ(r.data.face.invisible, 5);
     }},
    {"SOLID", 31, DWG_SOLID,
     [](DwgtBits &w) { w.BD(0), w.BD(4), P2(w, 0, 0), P2(w, 1, 0), P2(w, 0, 1), P2(w, 1, 1), P3(w, 0, 0, 1); },
     nullptr, [](const DwgtReadBack &r) { ExpectP(r.data.trace.corners[3], 1, 1, 4); }},
    {"TRACE", 32, DWG_TRACE,
     [](DwgtBits &w) { w.BD(0), w.BD(0), P2(w, 0, 0), P2(w, 1, 0), P2(w, 0, 1), P2(w, 2, 1), P3(w, 0, 0, 1); },
     nullptr, [](const DwgtReadBack &r) { ExpectP(r.data.trace.corners[3], 2, 1, 0); }},
    {"SHAPE", 33, DWG_SHAPE,
     [](DwgtBits &w) {
       // The number comes late, behind the thickness, and the extrusion closes the data.
       P3(w, 1, 2, 0), w.BD(2), w.BD(0.5), w.BD(0.9), w.BD(0.1), w.BD(0), w.BS(135), P3(w, 0, 0, 1);
     },
     Style(),
     [](const DwgtReadBack &r) {
       const dwg_ShapeData &s = r.data.shape;
       EXPECT_EQ(s.size, 2);
       EXPECT_EQ(s.rotation, 0.5);
       EXPECT_EQ(s.x_scale, 0.9);
       EXPECT_EQ(s.oblique, 0.1);
       EXPECT_EQ(s.number, 135);
       EXPECT_EQ(dwg_HandleValue(&s.style), 0x30u);
     }},
    {"VIEWPORT", 34, DWG_VIEWPORT, [](DwgtBits &w) { P3(w, 5, 4, 0), w.BD(10), w.BD(8); },
     [](DwgtBits &w) { w.H(4, 0x77); },
     [](const DwgtReadBack &r) {
       ExpectP(r.data.viewport.centre, 5, 4, 0);
       EXPECT_EQ(r.data.viewport.width, 10);
       EXPECT_EQ(r.data.viewport.height, 8);
       // No id is written in the object's data, so it must read as 0.
       EXPECT_EQ(r.data.viewport.id, 0);
     }},
    {"ELLIPSE", 35, DWG_ELLIPSE,
     [](DwgtBits &w) { P3(w, 1, 1, 0), P3(w, 2, 0, 0), P3(w, 0, 0, 1), w.BD(0.5), w.BD(0), w.BD(3); }, nullptr,
     [](const DwgtReadBack &r) {
       ExpectP(r.data.ellipse.major, 2, 0, 0);
       EXPECT_EQ(r.data.ellipse.ratio, 0.5);
       EXPECT_EQ(r.data.ellipse.end, 3);
     }},
    {"rational SPLINE", 36, DWG_SPLINE,
     [](DwgtBits &w) {
       // The first BS picks the form with knots and control points, the second is the degree. Of
       // the three bits that follow, the first marks the spline rational, and it comes back as
       // flag 4. Four knots fit two control points of degree 1: 2 + 1 + 1.
       w.BS(1), w.BS(1), w.Bit(1), w.Bit(0), w.Bit(0), w.BD(1e-7), w.BD(1e-8), w.BL(4), w.BL(2), w.Bit(1);
       for (double k : {0.0, 0.0, 1.0, 1.0}) w.BD(k);
       P3(w, 0, 0, 0), w.BD(1), P3(w, 3, 4, 0), w.BD(0.5);
     },
     nullptr,
     [](const DwgtReadBack &r) {
       const dwg_SplineData &s = r.data.spline;
       EXPECT_EQ(s.degree, 1);
       EXPECT_EQ(s.flags, 4);
       EXPECT_EQ(s.knot_count, 4);
       EXPECT_EQ(s.control_count, 2);
       EXPECT_EQ(s.knot_tolerance, 1e-7);
       // The stream holds the four knots and then each control point with its weight behind it, 4
       // + 2 * 4 = 12 reals.
       EXPECT_EQ(Reals(s.data), (std::vector<double>{0, 0, 1, 1, 0, 0, 0, 1, 3, 4, 0, 0.5}));
     }},
    {"fitted SPLINE, closed by its points", 36, DWG_SPLINE,
     [](DwgtBits &w) {
       // The other form, with a fit tolerance, two tangents and the points. It has no closed bit.
       w.BS(2), w.BS(3), w.BD(0.01), P3(w, 1, 0, 0), P3(w, 1, 0, 0), w.BL(3);
       P3(w, 0, 0, 0), P3(w, 5, 5, 0), P3(w, 0, 0, 0);
     },
     nullptr,
     [](const DwgtReadBack &r) {
       const dwg_SplineData &s = r.data.spline;
       EXPECT_EQ(s.fit_count, 3);
       EXPECT_EQ(s.fit_tolerance, 0.01);
       // Flag 1 is worked out from the points: the first and the last are both 0, 0, 0.
       EXPECT_EQ(s.flags, 1);
       EXPECT_EQ(Reals(s.data), (std::vector<double>{0, 0, 0, 5, 5, 0, 0, 0, 0}));
     }},
    {"3DSOLID: modeller bytes", 38, DWG_3DSOLID,
     [](DwgtBits &w) {
       w.BS(64), w.BD(0), w.BL(5);
       // The bytes are mapped while they are read: 33, 65 and 126 come back as 159 less
       // themselves, that is 126, 94 and 33. 32 and 127 lie just outside that range and stay as
       // they are.
       for (int c : {32, 127, 33, 126, 65}) w.RC((uint8_t)c);
       w.BL(0), w.BS(0), P3(w, 1, 2, 3);
     },
     nullptr,
     [](const DwgtReadBack &r) {
       EXPECT_EQ(Bytes(r.data.modeler.data), std::string("\x20\x7F~!") + (char)(159 - 'A'));
       ExpectP(r.data.modeler.reserved, 1, 2, 3);
     }},
    {"REGION ending with a point", 37, DWG_REGION,
     [](DwgtBits &w) { w.BS(256), P3(w, 4, 5, 6), w.Bits(0x2A5, 11); }, nullptr,
     [](const DwgtReadBack &r) { ExpectP(r.data.modeler.reserved, 4, 5, 6); }},
    {"RAY", 40, DWG_RAY, [](DwgtBits &w) { P3(w, 1, 1, 1), P3(w, 1, 0, 0); }, nullptr,
     [](const DwgtReadBack &r) { ExpectP(r.data.ray.direction, 1, 0, 0); }},
    {"XLINE", 41, DWG_XLINE, [](DwgtBits &w) { P3(w, 1, 1, 1), P3(w, 0, 1, 0); }, nullptr,
     [](const DwgtReadBack &r) { ExpectP(r.data.ray.direction, 0, 1, 0); }},
    {"MTEXT of 255 bytes", 44, DWG_MTEXT,
     [](DwgtBits &w) {
       P3(w, 1, 2, 0), P3(w, 0, 0, 1), P3(w, 1, 0, 0), w.BD(30), w.BD(2.5), w.BS(5), w.BS(1), w.BD(3), w.BD(4);
       // 255 is the longest text that goes into the fixed field, with no stream made for it. One
       // byte more, in the next case, and the text goes to the stream while the field stays empty.
       w.BS(255);
       for (int i = 0; i < 255; i++) w.RC('a' + i % 26);
     },
     Style(),
     [](const DwgtReadBack &r) {
       const dwg_MtextData &t = r.data.mtext;
       EXPECT_EQ(strlen(t.text), 255u);
       EXPECT_EQ(t.data, nullptr);
       EXPECT_EQ(t.width, 30);
       EXPECT_EQ(t.height, 2.5);
       EXPECT_EQ(t.attachment, 5);
       EXPECT_EQ(t.direction, 1);
       EXPECT_EQ(dwg_HandleValue(&t.style), 0x30u);
     }},
    {"MTEXT of 256 bytes", 44, DWG_MTEXT,
     [](DwgtBits &w) {
       P3(w, 1, 2, 0), P3(w, 0, 0, 1), P3(w, 1, 0, 0), w.BD(30), w.BD(2.5), w.BS(5), w.BS(1), w.BD(3), w.BD(4);
       w.BS(256);
       for (int i = 0; i < 256; i++) w.RC('a' + i % 26);
     },
     Style(),
     [](const DwgtReadBack &r) {
       EXPECT_EQ(r.data.mtext.text[0], '\0');
       // The length and the start together show that the text is whole in the stream and not split
       // between stream and field.
       std::string s = Bytes(r.data.mtext.data);
       EXPECT_EQ(s.size(), 256u);
       EXPECT_EQ(s.substr(0, 3), "abc");
     }},
    {"LEADER", 45, DWG_LEADER,
     [](DwgtBits &w) {
       w.Bit(0), w.BS(1), w.BS(1), w.BL(3), P3(w, 0, 0, 0), P3(w, 5, 0, 0), P3(w, 6, 3, 0);
       P3(w, 0, 0, 0), P3(w, 0, 0, 1), P3(w, 1, 0, 0), P3(w, 0, 0, 0), w.BD(0), w.BD(0.18), w.BD(2), w.Bit(1),
           w.Bit(1), w.BS(0), w.BD(0), w.Bits(0, 2), w.BS(0), w.BS(3), w.Bits(0, 2);
     },
     [](DwgtBits &w) { w.H(5, 0x60), w.H(5, 0x50); },
     [](const DwgtReadBack &r) {
       const dwg_LeaderData &l = r.data.leader;
       // Each vertex is three reals in the stream, which is why nine are expected at the end.
       EXPECT_EQ(l.vertex_count, 3);
       EXPECT_EQ(l.creation, 1);
       EXPECT_EQ(l.path_type, 1);
       // Worked out from the last two vertices: from 5, 0 to 6, 3 the line rises 3 for 1 across,
       // about 71.6 degrees.
       EXPECT_EQ(l.reserved2, 1) << "the last segment rises 71 degrees";
       EXPECT_EQ(l.text_height, 0.18);
       EXPECT_EQ(l.text_width, 2);
       EXPECT_EQ(l.reserved1, 1);
       EXPECT_EQ(l.arrowhead, 1);
       EXPECT_EQ(l.colour, 3);
       // The dimension style is the second of the two handles; taking the first would give 0x60.
       EXPECT_EQ(dwg_HandleValue(&l.dimstyle), 0x50u);
       EXPECT_EQ(Reals(l.data).size(), 9u);
     }},
    {"TOLERANCE", 46, DWG_TOLERANCE,
     [](DwgtBits &w) { w.BS(0), w.BD(0.2), w.BD(0.09), P3(w, 1, 2, 0), P3(w, 1, 0, 0), P3(w, 0, 0, 1), w.TV("{\\Fgdt;j}"); },
     [](DwgtBits &w) { w.H(5, 0x50); },
     [](const DwgtReadBack &r) {
       EXPECT_STREQ(r.data.tolerance.text, "{\\Fgdt;j}");
       ExpectP(r.data.tolerance.insert, 1, 2, 0);
       EXPECT_EQ(dwg_HandleValue(&r.data.tolerance.dimstyle), 0x50u);
     }},
    {"MLINE", 47, DWG_MLINE,
     [](DwgtBits &w) {
       w.BD(1), w.RC(1), P3(w, 0, 0, 0), P3(w, 0, 0, 1), w.BS(3), w.RC(2), w.BS(2);
       // Each vertex is a point and two directions, followed for each of the two elements by a
       // count of 2, the parameters 0 and v + 1, and a fill count of 0.
       for (int v = 0; v < 2; v++) {
         P3(w, v, 0, 0), P3(w, 1, 0, 0), P3(w, 0, 1, 0);
         for (int l = 0; l < 2; l++) w.BS(2), w.BD(0), w.BD(v + 1), w.BS(0);
       }
     },
     [](DwgtBits &w) { w.H(5, 0x70); },
     [](const DwgtReadBack &r) {
       const dwg_MlineData &m = r.data.mline;
       EXPECT_EQ(m.justification, 1);
       EXPECT_EQ(m.flags, 3);
       EXPECT_EQ(m.element_count, 2);
       EXPECT_EQ(m.vertex_count, 2);
       EXPECT_EQ(dwg_HandleValue(&m.style), 0x70u);
       dwg_Stream *s = dwg_StreamOpenRead(m.data);
       double vertex[3][3], p;
       int16_t n;
       for (int v = 0; v < 2; v++) {
         // The stream has no marks between its parts, so the calls must follow the order of
         // writing: the vertex, then for each element the segment count, that many parameters and
         // the fill count.
         ASSERT_TRUE(dwg_ReadMlineVertex(s, vertex));
         EXPECT_EQ(vertex[0][0], v);
         for (int l = 0; l < 2; l++) {
           ASSERT_TRUE(dwg_ReadMlineSegCount(s, &n));
           EXPECT_EQ(n, 2);
           dwg_ReadMlineSegParam(s, &p);
           dwg_ReadMlineSegParam(s, &p);
           // p now holds the second parameter, 1 for the first vertex and 2 for the second, so a
           // slip between vertices would be noticed.
           EXPECT_EQ(p, v + 1);
           ASSERT_TRUE(dwg_ReadMlineFillCount(s, &n));
           EXPECT_EQ(n, 0);
         }
       }
       EXPECT_FALSE(dwg_ReadMlineSegCount(s, &n)) << "nothing more";
       dwg_StreamClose(s);
     }},
    {"ENDBLK", 5, DWG_ENDBLK, nullptr, nullptr, [](const DwgtReadBack &) {}},
};

// OpenEntities puts the entities into a file in the slot, and ReadModel walks from the first
// handle to the last and collects what it finds in reads. A test that opens several files in turn
// empties reads and frees the object map between them.
class DwgEntity13 : public DwgtEntityFile {};

TEST_F(DwgEntity13, EveryKindReadsItsFields) {
  for (const KindCase &k : kKinds) {
    SCOPED_TRACE(k.what);
    DwgtEntity e;
    e.type = k.type;
    e.fields = k.fields;
    e.handles = k.handles;
    e.colour = 3;
    e.ltscale = 2.5;
    // The walk goes on behind it: a POLYLINE's to the SEQEND its handles
    // name (its run holds no vertex), any other's to a LINE.
    bool run = k.kind == DWG_POLYLINE;
    DwgtEntity after;
    after.handle = 0x101;
    after.type = run ? 6 : 19;
    if (!run) after.fields = kKinds[0].fields;
    // For a polyline the link is left at 0, so the walk has to find the SEQEND through the
    // polyline's own handles.
    e.next = run ? 0 : after.handle;
    after.previous = e.handle;
    OpenEntities({e, after});
    reads.clear();
    ReadModel(e.handle, after.handle);
    // Reaching the second entity shows that the walk found its way on from the handles behind this
    // kind's fields.
    ASSERT_EQ(reads.size(), 2u);
    const DwgtReadBack &r = reads[0];
    EXPECT_EQ(r.kind, k.kind);
    EXPECT_EQ(r.header.kind, k.kind);
    EXPECT_EQ(r.passed_over, 0);
    // The handle, layer and line type are the ones a DwgtEntity has unless a test sets others.
    EXPECT_EQ(dwg_HandleValue(&r.header.handle), 0x100u);
    EXPECT_EQ(dwg_HandleValue(&r.header.layer), 0x10u);
    EXPECT_EQ(dwg_HandleValue(&r.header.linetype), 0x14u);
    EXPECT_EQ(r.header.colour, 3);
    EXPECT_EQ(r.header.ltscale, 2.5);
    EXPECT_FALSE(r.header.flags & DWG_ENT_PAPER_SPACE);
    // A kind reader that asked for more than the object holds would have left the reader failed,
    // even if the fields checked below came out right.
    EXPECT_FALSE(dwg_BitsFailed());
    EXPECT_EQ(dwg_ErrorCode, 0);
    k.check(r);
    EXPECT_EQ(reads[1].kind, run ? DWG_SEQEND : DWG_LINE);
    // Splines, texts and the like hold streams that belong to whoever took the entity, here the
    // test.
    for (auto &rd : reads) dwg_FreeEntityStreams(&rd.header, &rd.data);
    reads.clear();
    // The next round opens another file in the same slot and needs a map of its own.
    dwg_ObjectMapFree(slot);
  }
}

// The common data: invisibility, BYLAYER line type, links that are the
// handle's neighbours, reactors read and dropped, extended data.
TEST_F(DwgEntity13, CommonData) {
  // The BYLAYER handle comes from the drawing's side record, which must be in place before the
  // walk.
  dwg_SideRecords[slot] = (dwg_SideRecord *)dwg_Alloc(sizeof(dwg_SideRecord));
  dwg_SideRecords[slot]->bylayer = H(0x15);
  DwgtEntity a, b, c;
  a.handle = 0x200;
  a.fields = kKinds[0].fields;
  a.invisible = 1;
  a.bylayer = true;
  // Without links the next entity is the handle plus one, so the 0x201 below must stay a neighbour
  // of 0x200.
  a.no_links = true;  // next is 0x201
  a.reactors = {0x900, 0x901, 0x902};
  a.xdata = "xyz";
  b.handle = 0x201;
  b.fields = kKinds[0].fields;
  // The reactor handles come before the layer. If the three were not all read past, one of them
  // would be taken for the layer.
  b.reactors = {0x900, 0x901, 0x902};
  b.next = 0x202;
  c.handle = 0x202;
  c.type = 18;
  c.fields = kKinds[1].fields;
  OpenEntities({a, b, c});
  ReadModel(0x200, 0x202);
  // Freed and cleared before the first ASSERT, so that a failure there does not leave the record
  // in the slot for the next test.
  dwg_Free(dwg_SideRecords[slot]);
  dwg_SideRecords[slot] = nullptr;
  ASSERT_EQ(Handles(), (std::vector<uint64_t>{0x200, 0x201, 0x202})) << dwg_ErrorCode << " at " << dwg_ErrorOffset;
  EXPECT_TRUE(reads[0].header.flags & DWG_ENT_INVISIBLE);
  EXPECT_EQ(dwg_HandleValue(&reads[0].header.linetype), 0x15u) << "the drawing's BYLAYER";
  EXPECT_EQ(reads[0].has_xdata, 1);
  EXPECT_EQ(dwg_HandleValue(&reads[1].header.layer), 0x10u) << "three reactors read past";
  ExpectP(reads[1].data.line.end, 4, 5, 6);
  EXPECT_EQ(reads[2].kind, DWG_CIRCLE);
  EXPECT_EQ(dwg_ErrorCode, 0);
}

// Entity texts longer than their fields are cut, and each cut is told
// with the file offset of its object.
std::vector<int16_t> notices;
std::vector<int64_t> places;
// The hook gets the notice's number alone. The offset has to be copied from the library state
// during the call, since the next notice puts its own there.
void Notice(int16_t n) {
  notices.push_back(n);
  places.push_back(dwg_State->notice_offset);
}

TEST_F(DwgEntity13, LongTextsAreCutAndToldEach) {
  // Both lists live outside the fixture and would otherwise keep what an earlier run left.
  places.clear();
  notices.clear();
  dwg_SetNoticeHook(Notice);
  // 300 characters against the 256 that are kept, so 44 are cut from each tag.
  std::string tag(300, 'T');
  std::vector<DwgtEntity> chain(2);
  for (int i = 0; i < 2; i++) {
    chain[i].handle = 0x300 + i;
    chain[i].type = 2;
    // The tag is captured by value because the function is kept in the entity and called later,
    // when the file is built.
    chain[i].fields = [tag](DwgtBits &w) {
      w.BD(0), P2(w, 1, 2), TextCommon(w), w.TV("v"), w.BS(0), w.BS(0), w.BS(0), w.TV(tag), w.BS(0), w.RC(1);
    };
    chain[i].handles = Style();
  }
  DwgtLink(chain);
  OpenEntities(chain);
  ReadModel(0x300, 0x301);
  ASSERT_EQ(reads.size(), 2u);
  for (auto &r : reads) {
    EXPECT_EQ(std::string(r.data.attrib.tag), tag.substr(0, 256));
    // The flag byte lies behind the long tag. It reads as 1 only if all 300 bytes were consumed
    // and not just the 256 kept.
    EXPECT_EQ(r.data.attrib.flags, 1) << "the fields behind the text read on";
  }
  EXPECT_EQ(dwg_Context(slot)->read.cuts, 2u) << "counted with the other readers' cuts";
  EXPECT_EQ(notices, (std::vector<int16_t>{DWG_NOTICE_READ_CUT, DWG_NOTICE_READ_CUT}));
  ASSERT_EQ(places.size(), 2u);
  EXPECT_GT(places[0], 0);
  EXPECT_GT(places[1], places[0]) << "each names its own object";
  dwg_SetNoticeHook(nullptr);
}

// A BLOCK entity named "*U12" keeps its prefix.
TEST_F(DwgEntity13, AnonymousBlockNameKeepsItsPrefix) {
  // Each pair is the written name and the one expected. A name that starts with an asterisk is cut
  // to two characters, so "*U12" loses its number; "*" alone has no second character and stays,
  // and a plain name is left whole.
  const char *names[][2] = {{"*U12", "*U"}, {"*D", "*D"}, {"DOOR", "DOOR"}, {"*", "*"}};
  for (auto &n : names) {
    DwgtEntity e;
    e.type = 4;
    std::string name = n[0];
    e.fields = [name](DwgtBits &w) { w.TV(name); };
    OpenEntities({e});
    ReadModel(e.handle, e.handle);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_STREQ(reads[0].data.block.name, n[1]);
    reads.clear();
    dwg_ObjectMapFree(slot);
  }
}

// A class-defined entity keeps its data bits and its handles whole.
TEST_F(DwgEntity13, ClassEntityKeptWhole) {
  DwgtEntity e;
  // The type is the class number itself, and no reader for its fields is set, so the data is
  // stored as bits.
  e.type = 501;
  e.fields = [](DwgtBits &w) { w.RC(0xDE), w.RC(0xAD), w.Bits(5, 3); };
  e.handles = [](DwgtBits &w) { w.H(4, 0x1234), w.H(3, 0), w.H(5, 0x99); };
  OpenEntities({e});
  ReadModel(e.handle, e.handle);
  ASSERT_EQ(reads.size(), 1u);
  const dwg_ClassEntityData &c = reads[0].data.klass;
  EXPECT_EQ(reads[0].kind, 501);
  EXPECT_EQ(c.class_number, 501);
  // 8 + 8 + 3 bits. The last three, 101, sit at the top of their byte with zeros below, which
  // gives 0xA0.
  EXPECT_EQ(c.data_bits, 19u);
  EXPECT_EQ(Bytes(c.data), std::string("\xDE\xAD\xA0"));
  ASSERT_EQ(c.ref_count, 3u);
  dwg_Stream *s = dwg_StreamOpenRead(c.refs);
  dwg_HandleRef ref;
  std::vector<std::pair<int, uint64_t>> refs;
  while (dwg_ReadHandleRef(s, &ref)) refs.push_back({ref.code, dwg_HandleValue(&ref.handle)});
  dwg_StreamClose(s);
  EXPECT_EQ(refs, (std::vector<std::pair<int, uint64_t>>{{2, 0x1234}, {1, 0}, {3, 0x99}}));
}

}  // namespace

namespace {

// An entity of the binary entity class holds a flags word and a counted
// run of bytes, then the handles; a count beyond the object refuses it
// and the walk reads on behind it.
struct BinaryCase {
  const char *what;
  DwgtWrite fields;
  uint16_t sub_kind;
  std::string bytes;
  bool refused;
};

TEST_F(DwgEntity13, BinaryClassEntityReadsItsCountedBytes) {
  // The lengths are in bytes but the object is measured in bits. 0xFFFFFFFF bytes times 8 no
  // longer fits 32 bits, so the check must not be made in a product that wraps. The five bytes
  // include a NUL and 0xFF to show that they are not handled as text.
  const BinaryCase cases[] = {
      {"five bytes",
       [](DwgtBits &w) {
         w.BS(2), w.BL(5);
         for (char c : std::string("h\0l\xFFo", 5)) w.RC((uint8_t)c);
       },
       2, std::string("h\0l\xFFo", 5), false},
      {"no bytes", [](DwgtBits &w) { w.BS(1), w.BL(0); }, 1, "", false},
      {"a length past the object", [](DwgtBits &w) { w.BS(0), w.BL(1u << 20), w.RC(1); }, 0, "", true},
      {"a length past 32 bits of bits", [](DwgtBits &w) { w.BS(0), w.BL(0xFFFFFFFF), w.RC(1); }, 0, "", true},
  };
  for (const BinaryCase &k : cases) {
    SCOPED_TRACE(k.what);
    DwgtEntity e, after;
    e.type = 502;
    e.fields = k.fields;
    e.handles = [](DwgtBits &w) { w.H(4, 0x77); };
    after.handle = 0x101;
    after.fields = kKinds[0].fields;
    e.next = after.handle;
    after.previous = e.handle;
    OpenEntities({e, after});
    // This tells the walk to read type 502 as a flags word and counted bytes; a class without it
    // is kept as bare bits, like 501 above. It is set after OpenEntities and before the walk.
    dwg_Context(slot)->read.class_entity = 502;
    // A refused case leaves its error behind, and the next case must not inherit it.
    dwg_ErrorCode = 0;
    ReadModel(e.handle, after.handle);
    // The refused entity is still reported, marked as passed over, so there are two reads in all
    // cases.
    ASSERT_EQ(reads.size(), 2u) << "the walk goes on behind it";
    EXPECT_EQ(reads[1].kind, DWG_LINE);
    const DwgtReadBack &r = reads[0];
    EXPECT_EQ(r.kind, 502);
    EXPECT_EQ(r.passed_over, k.refused);
    if (k.refused) {
      EXPECT_EQ(dwg_ErrorCode, DWG_ERR_DAMAGED);
      EXPECT_EQ(r.data.klass.data, nullptr) << "nothing half-read is kept";
    } else {
      const dwg_ClassEntityData &c = r.data.klass;
      EXPECT_EQ(dwg_ErrorCode, 0);
      EXPECT_EQ(c.class_number, 502);
      EXPECT_EQ(c.sub_kind, k.sub_kind);
      // Counts the bytes of the run alone, without the flags word and the length in front.
      EXPECT_EQ(c.data_bits, 8 * k.bytes.size());
      EXPECT_EQ(Bytes(c.data), k.bytes);
      EXPECT_EQ(c.ref_count, 1u) << "the handle behind the common ones kept";
    }
    for (auto &rd : reads) dwg_FreeEntityStreams(&rd.header, &rd.data);
    reads.clear();
    dwg_ObjectMapFree(slot);
  }
}

// A BLOCK entity takes its base point and path from what the block's
// header object left in the library state.
TEST_F(DwgEntity13, BlockEntityTakesItsBlocksBaseAndPath) {
  DwgtEntity e;
  e.type = 4;
  e.fields = [](DwgtBits &w) { w.TV("DOOR"); };
  OpenEntities({e});
  // The values are exact in binary, so they can be compared as they are. They are set after the
  // file is opened and before the walk, which copies them into the entity.
  const double base[3] = {1.5, -2.25, 8};
  memcpy(dwg_State->block_base, base, sizeof base);
  memset(dwg_State->block_path, 'p', sizeof dwg_State->block_path);  // no NUL: the field ends itself
  ReadModel(e.handle, e.handle);
  ASSERT_EQ(reads.size(), 1u);
  const dwg_BlockData &b = reads[0].data.block;
  EXPECT_STREQ(b.name, "DOOR");
  EXPECT_EQ(std::vector<double>(b.base, b.base + 3), std::vector<double>(base, base + 3));
  // One character less than the field's size, as the last place must hold the NUL that the source
  // does not have.
  EXPECT_EQ(std::string(b.path), std::string(DWG_BLOCK_PATH - 1, 'p'));
  // The library state outlives this test's entity, and a later BLOCK would take over a base and
  // path left here.
  memset(dwg_State->block_base, 0, sizeof dwg_State->block_base);
  memset(dwg_State->block_path, 0, sizeof dwg_State->block_path);
}

}  // namespace
