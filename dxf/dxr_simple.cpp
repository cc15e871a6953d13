/*
** dxr_simple.cpp -- the readers of the simple entities (LINE, POINT,
** CIRCLE, ARC, TRACE, SOLID, SHAPE, 3DLINE, 3DFACE) and of TEXT: each a
** table of fields and, for TEXT, the test of its second alignment point.
*/
#include <cstring>

#include "dxf/dxr_items.h"

namespace {

using namespace dxf_Names;

#define R DXR_F_REAL
#define I DXR_F_INT

// LINE and 3DLINE both read through this table. A null name marks a field that may be absent
// without a report, here the two z values, which then stand at their default of 0.
const dxf_Field kLine[] = {
  DXR_FIELD(txl_LineRec, start[0], 10, R, 0, StartX),
  DXR_FIELD(txl_LineRec, start[1], 20, R, 0, StartY),
  DXR_FIELD(txl_LineRec, start[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_LineRec, end[0], 11, R, 0, EndX),
  DXR_FIELD(txl_LineRec, end[1], 21, R, 0, EndY),
  DXR_FIELD(txl_LineRec, end[2], 31, R, 0, nullptr),
};
// Every code listed here has a named row in the table; a code added to such a list needs a name
// there too, for its report.
const int32_t kLineRequired[] = {10, 20, 11, 21};

const dxf_Field kPoint[] = {
  DXR_FIELD(txl_PointRec, location[0], 10, R, 0, PointX),
  DXR_FIELD(txl_PointRec, location[1], 20, R, 0, PointY),
  DXR_FIELD(txl_PointRec, location[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_PointRec, xangle, 50, R, 0, nullptr),
};
const int32_t kPointRequired[] = {10, 20};

const dxf_Field kCircle[] = {
  DXR_FIELD(txl_CircleRec, centre[0], 10, R, 0, PointX),
  DXR_FIELD(txl_CircleRec, centre[1], 20, R, 0, PointY),
  DXR_FIELD(txl_CircleRec, centre[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_CircleRec, radius, 40, R, 0, Radius),
};
const int32_t kCircleRequired[] = {10, 20, 40};

const dxf_Field kArc[] = {
  DXR_FIELD(txl_ArcRec, centre[0], 10, R, 0, PointX),
  DXR_FIELD(txl_ArcRec, centre[1], 20, R, 0, PointY),
  DXR_FIELD(txl_ArcRec, centre[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_ArcRec, radius, 40, R, 0, Radius),
  DXR_FIELD(txl_ArcRec, start_angle, 50, R, 0, StartAngle),
  DXR_FIELD(txl_ArcRec, end_angle, 51, R, 0, EndAngle),
};
const int32_t kArcRequired[] = {10, 20, 40, 50, 51};

// The three rows of one corner, the group codes counted up from 10, 20 and 30 by the corner's
// index: CORNER(2) reads groups 12, 22 and 32 into corner[2]. The z row has no name, so its
// absence is not told.
#define CORNER(n)                                                              \
  DXR_FIELD(txl_SolidRec, corner[n][0], 10 + n, R, 0, Corner[n][0]),           \
      DXR_FIELD(txl_SolidRec, corner[n][1], 20 + n, R, 0, Corner[n][1]),       \
      DXR_FIELD(txl_SolidRec, corner[n][2], 30 + n, R, 0, nullptr)
const dxf_Field kSolid[] = {CORNER(0), CORNER(1), CORNER(2), CORNER(3)};
// The corners of kSolid and the edge flags. The extra row is kept out of kSolid so that a group 70
// in a TRACE or SOLID is not taken for edge flags.
const dxf_Field k3dFace[] = {CORNER(0), CORNER(1), CORNER(2), CORNER(3),
                             DXR_FIELD(txl_SolidRec, edge_flags, 70, I, 0, nullptr)};
// Shared by TRACE, SOLID and 3DFACE: x and y of all four corners, the fourth included. Group 70 is
// not listed, so a face without edge flags simply has 0.
const int32_t kSolidRequired[] = {10, 20, 11, 21, 12, 22, 13, 23};

const dxf_Field kShape[] = {
  DXR_FIELD(txl_ShapeRec, insert[0], 10, R, 0, PointX),
  DXR_FIELD(txl_ShapeRec, insert[1], 20, R, 0, PointY),
  DXR_FIELD(txl_ShapeRec, insert[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_ShapeRec, size, 40, R, 0, Size),
  DXR_FIELD(txl_ShapeRec, name, 2, DXR_F_NAME, 0, ShapeName),
  DXR_FIELD(txl_ShapeRec, rotation, 50, R, 0, nullptr),
  DXR_FIELD(txl_ShapeRec, xscale, 41, R, 1.0, nullptr),
  DXR_FIELD(txl_ShapeRec, oblique, 51, R, 0, nullptr),
};
const int32_t kShapeRequired[] = {10, 20, 40, 2};

// AlignX and AlignY have names although kTextRequired leaves them out: they are required only of a
// justified text, which dxf__SecondAlignment decides.
const dxf_Field kText[] = {
  DXR_FIELD(txl_TextRec, insert[0], 10, R, 0, PointX),
  DXR_FIELD(txl_TextRec, insert[1], 20, R, 0, PointY),
  DXR_FIELD(txl_TextRec, insert[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_TextRec, height, 40, R, 0, Height),
  DXR_FIELD(txl_TextRec, value, 1, DXR_F_TEXT, 0, Value),
  DXR_FIELD(txl_TextRec, rotation, 50, R, 0, nullptr),
  DXR_FIELD(txl_TextRec, width, 41, R, 1.0, nullptr),
  DXR_FIELD(txl_TextRec, oblique, 51, R, 0, nullptr),
  DXR_FIELD(txl_TextRec, style, 7, DXR_F_NAME, 0, nullptr),
  DXR_FIELD(txl_TextRec, generation, 71, I, 0, nullptr),
  DXR_FIELD(txl_TextRec, hjust, 72, I, 0, nullptr),
  DXR_FIELD(txl_TextRec, vjust, 73, I, 0, nullptr),
  DXR_FIELD(txl_TextRec, align[0], 11, R, 0, AlignX),
  DXR_FIELD(txl_TextRec, align[1], 21, R, 0, AlignY),
  DXR_FIELD(txl_TextRec, align[2], 31, R, 0, nullptr),
};
const int32_t kTextRequired[] = {10, 20, 40, 1};

#undef R
#undef I
#undef CORNER

// Takes the array by reference so that its length is deduced; a pointer passed by mistake does not
// compile.
template <size_t N>
constexpr int Count(const dxf_Field (&)[N]) { return (int)N; }

/* The missing required fields of a kind, in its table's order. */
template <const int32_t *Codes, size_t N>
MSG_ID Required(dxf_ItemRead *r)
{
  // What is missing is reported, but the result is 0 whatever was found, so an absent field does
  // not fail the check.
  dxf__ReportMissing(r, DXR_CTX_E, Codes, (int)N);
  return 0;
}
// The list is a template argument, which gives each list its own function of the plain signature
// that a dxf_ItemKind can hold.
#define REQUIRED(a) Required<a, sizeof a / sizeof a[0]>

}  // namespace

/* The second alignment point of TEXT, ATTRIB and ATTDEF: it counts only
** beside a justification other than left on the baseline (TEXT: 72 or
** 73 not 0; ATTRIB, ATTDEF: 72 or 74), which places the text by it.
** Without one, each of its groups given is reported; the point is kept as
** read either way, so the warnings flag changes the report, never the
** record. */
void dxf__SecondAlignment(dxf_ItemRead *r, int justified)
{
  // Only x and y are demanded; a justified text without group 31 passes unreported.
  static const int32_t kXY[] = {11, 21};
  if (justified) {
    dxf__ReportMissing(r, DXR_CTX_E, kXY, 2);
    return;
  }
  if (!dxf_In.warnings) return;
  // One report for each group that came: with 72 and 73 both 0 and groups 11 and 21 given, there
  // are two.
  for (int32_t code : {11, 21, 31})
    if (dxf__Seen(r, code)) dxf__ReadError(0, DXR_SECOND_ALIGNMENT, code, dxf_In.record_line);
}

static MSG_ID dxf__TextCheck(dxf_ItemRead *r)
{
  txl_TextRec *t = (txl_TextRec *)r->rec;
  // Only an absent group 7 gets the default style; a name that was given, even an empty one, stays
  // as read.
  if (!dxf__Seen(r, 7)) memcpy(t->style, dxf_DefaultStyle, sizeof dxf_DefaultStyle);
  // An absent 72 or 73 counts as 0, by the default of its row. With 72 = 1 and no 73 the text is
  // justified, and a missing 11 or 21 is reported.
  dxf__SecondAlignment(r, t->hjust != 0 || t->vjust != 0);
  // The 4 is the length of kTextRequired and must follow it when a code is added.
  dxf__ReportMissing(r, DXR_CTX_E, kTextRequired, 4);
  return 0;
}

// The kinds whose only check is their list of required fields. TEXT is written out further down
// because its check does more.
#define KIND(name, fam, table, req)                                                       \
  static const dxf_ItemKind name = {TXL_RT(fam, 0), table, Count(table), nullptr, nullptr, \
                                    REQUIRED(req)}
KIND(kLineKind, TXL_FAM_LINE, kLine, kLineRequired);
// Differs from the LINE kind by its family alone; a change to kLine or its required list alters
// both.
KIND(k3dLineKind, TXL_FAM_3DLINE, kLine, kLineRequired);
KIND(kPointKind, TXL_FAM_POINT, kPoint, kPointRequired);
KIND(kCircleKind, TXL_FAM_CIRCLE, kCircle, kCircleRequired);
KIND(kArcKind, TXL_FAM_ARC, kArc, kArcRequired);
KIND(kTraceKind, TXL_FAM_TRACE, kSolid, kSolidRequired);
KIND(kSolidKind, TXL_FAM_SOLID, kSolid, kSolidRequired);
KIND(k3dFaceKind, TXL_FAM_3DFACE, k3dFace, kSolidRequired);
KIND(kShapeKind, TXL_FAM_SHAPE, kShape, kShapeRequired);
#undef KIND
// dxf__TextCheck casts the record to txl_TextRec, so it belongs with this family and table only.
static const dxf_ItemKind kTextKind = {TXL_RT(TXL_FAM_TEXT, 0), kText, Count(kText), nullptr,
                                       nullptr, dxf__TextCheck};

// Each reader only chooses a kind; the reading itself is the work of dxf__ReadItem, which all of
// them share.
MSG_ID dxf__ReadLine(MDA_PTR *out) { return dxf__ReadItem(&kLineKind, out); }
MSG_ID dxf__Read3dLine(MDA_PTR *out) { return dxf__ReadItem(&k3dLineKind, out); }
MSG_ID dxf__ReadPoint(MDA_PTR *out) { return dxf__ReadItem(&kPointKind, out); }
MSG_ID dxf__ReadCircle(MDA_PTR *out) { return dxf__ReadItem(&kCircleKind, out); }
MSG_ID dxf__ReadArc(MDA_PTR *out) { return dxf__ReadItem(&kArcKind, out); }
MSG_ID dxf__ReadTrace(MDA_PTR *out) { return dxf__ReadItem(&kTraceKind, out); }
MSG_ID dxf__ReadSolid(MDA_PTR *out) { return dxf__ReadItem(&kSolidKind, out); }
MSG_ID dxf__Read3dFace(MDA_PTR *out) { return dxf__ReadItem(&k3dFaceKind, out); }
MSG_ID dxf__ReadShape(MDA_PTR *out) { return dxf__ReadItem(&kShapeKind, out); }
MSG_ID dxf__ReadText(MDA_PTR *out) { return dxf__ReadItem(&kTextKind, out); }
