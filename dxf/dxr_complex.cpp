/*
** dxr_complex.cpp -- the readers of the entities that own others or
** name a block: POLYLINE with its VERTEX records, INSERT with its ATTRIB
** records (each sequence closed by SEQEND, which makes no record), and
** DIMENSION.  Owned records are inserted before their owner, which lists
** their pointers in file order.
*/
#include <cstring>

#include "dxf/dxr_items.h"

namespace {

using namespace dxf_Names;

// Short kind codes that keep the field tables to one line a row; DEFPOINT uses R too, so both stay
// defined until kDimension is complete.
#define R DXR_F_REAL
#define I DXR_F_INT

// Takes the array by reference, so the row count follows the table when a row is added and passing
// a plain pointer does not compile.
template <size_t N>
constexpr int Count(const dxf_Field (&)[N]) { return (int)N; }

/* ---- POLYLINE and VERTEX ---------------------------------------------------- */

const dxf_Field kPolyline[] = {
  DXR_FIELD(txl_PolylineRec, elev_point[0], 10, R, 0, nullptr),
  DXR_FIELD(txl_PolylineRec, elev_point[1], 20, R, 0, nullptr),
  DXR_FIELD(txl_PolylineRec, elev_point[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_PolylineRec, start_width, 40, R, 0, nullptr),
  DXR_FIELD(txl_PolylineRec, end_width, 41, R, 0, nullptr),
  DXR_FIELD(txl_PolylineRec, m_count, 71, DXR_F_COUNT, 0, nullptr),
  DXR_FIELD(txl_PolylineRec, n_count, 72, DXR_F_COUNT, 0, nullptr),
  DXR_FIELD(txl_PolylineRec, m_density, 73, DXR_F_COUNT, 0, nullptr),
  DXR_FIELD(txl_PolylineRec, n_density, 74, DXR_F_COUNT, 0, nullptr),
};

/* extra[0] the flags (70), extra[1] the smooth-surface type (75),
** extra[2] bit 0: group 66 read. */
int PolylineGroup(dxf_ItemRead *r, int32_t code, MSG_ID *st)
{
  // Returns 1 when the code was taken here, with *st telling whether its value could be read, and
  // 0 to leave the code to others.
  txl_PolylineRec *pl = (txl_PolylineRec *)r->rec;
  switch (code) {
  // Flags and surface type are only stored: the family depends on both together, so PolylineCheck
  // decides it once all groups are in.
  case 70: *st = dxf__ReadInt(&r->extra[0]) ? DXR_POSTED : 0; return 1;
  case 75: *st = dxf__ReadInt(&r->extra[1]) ? DXR_POSTED : 0; return 1;
  case 66:
    if (dxf__ReadInt(&pl->vertices_follow)) {
      *st = DXR_POSTED;
      return 1;
    }
    // Marks 66 as read whatever its value, so that PolylineCheck does not report a written 0 as
    // missing as well.
    r->extra[2] |= 1;
    // A 0 is warned of but changes nothing in the reading: PolylineGroup0 takes vertices up to
    // SEQEND without looking at this field, unlike InsertGroup0, which depends on its own 66.
    if (pl->vertices_follow == 0 && dxf_In.warnings)
      dxf__ReadError(DXR_CTX_E, DXR_GROUP66_ZERO, VerticesFollow, 66, 1);
    *st = 0;
    return 1;
  default: return 0;
  }
}

// Handles one group 0 per call: a VERTEX is read whole and listed, SEQEND sets *done, and any
// other name goes to dxf__UnexpectedGroup0, so a sequence must be closed before the next entity
// starts.
MSG_ID PolylineGroup0(dxf_ItemRead *r, int *done)
{
  dxf_InputState &in = dxf_In;
  txl_PolylineRec *pl = (txl_PolylineRec *)r->rec;
  if (dxf__NextLine()) return DXR_POSTED;
  if (dxf__WordIs("SEQEND")) {
    *done = 1;
    return 0;
  }
  if (!dxf__WordIs("VERTEX")) return dxf__UnexpectedGroup0(DXR_CTX_E);
  // Room is made before the vertex is read, so a vertex that was read always has a slot. r->count
  // is the number listed so far; the record's own vertex_count is set only in PolylineCheck.
  MSG_ID st = dxf__GrowArray(pl, &pl->vertices, (uint32_t)r->count, sizeof(MDA_PTR));
  if (st) return st;
  // The vertex is read on the same input state, so the polyline's start line is saved here and put
  // back before the status is tested, on failure too.
  int32_t line = in.record_line;
  MDA_PTR v = MDA_NULL_PTR;
  st = dxf__ReadVertex(&v);
  in.record_line = line;
  if (st) return st;
  // The count moves only after a successful read, so the list holds no pointer of a vertex that
  // failed. The list is reached through pl because growing may have moved it.
  pl->vertices[r->count++] = v;
  return 0;
}

/* The polyline's kind, from its flags and smooth-surface type; each later
** test that matches overrides the earlier. */
int32_t PolylineFamily(int32_t flags, int32_t smooth, int32_t *fit)
{
  // Example: flags 16 with smooth 6 give TXL_FAM_PLINE_SMESH and *fit 3; flags 12 with smooth 5
  // pass through TXL_FAM_PLINE_SPLINE and end as TXL_FAM_PLINE_3DSPLINE with *fit 2.
  int32_t fam = TXL_FAM_POLYLINE;
  *fit = 0;
  // Only surface types 5 and 6 carry a curve order, 2 and 3; 0 means none, and *fit is then left
  // at 0.
  int32_t f = smooth == 5 ? 2 : smooth == 6 ? 3 : 0;
  if (flags & 2) fam = TXL_FAM_PLINE_FIT;
  if (flags & 4) {
    fam = TXL_FAM_PLINE_SPLINE;
    if (f) *fit = f;
  }
  // A surface type other than 0, 5, 6 or 8 matches no branch here or under 16, so the family found
  // by the earlier tests stands.
  if (flags & 8) {
    if (smooth == 0) fam = TXL_FAM_PLINE_3D;
    else if (f) fam = TXL_FAM_PLINE_3DSPLINE, *fit = f;
    else if (smooth == 8) fam = TXL_FAM_PLINE_3DBEZIER;
  }
  if (flags & 16) {
    if (smooth == 0) fam = TXL_FAM_PLINE_MESH;
    else if (f) fam = TXL_FAM_PLINE_SMESH, *fit = f;
    else if (smooth == 8) fam = TXL_FAM_PLINE_BMESH;
  }
  // Tested last, so 64 wins over every other flag; *fit keeps what an earlier test gave it.
  if (flags & 64) fam = TXL_FAM_PLINE_PFACE;
  return fam;
}

// Completes the record once its vertices are in: trims the list, then turns the stored flags into
// separate fields and the final record type.
MSG_ID PolylineCheck(dxf_ItemRead *r)
{
  txl_PolylineRec *pl = (txl_PolylineRec *)r->rec;
  MSG_ID st = dxf__ShrinkArray(pl, &pl->vertices, (uint32_t)r->count, sizeof(MDA_PTR));
  if (st) return st;
  pl->vertex_count = r->count;
  // Tests the mark left by PolylineGroup, not the value, since a 0 in the field could have been
  // written by the file.
  if (!(r->extra[2] & 1)) {
    pl->vertices_follow = 0;
    dxf__MissingInt(DXR_CTX_E, VerticesFollow, 66, 0);
  }
  int32_t flags = r->extra[0];
  int32_t fam = PolylineFamily(flags, r->extra[1], &pl->curve_order);
  // Example: 70 with 129 (128 + 1) sets closed and ltype_gen, leaves closed_n 0, and the family
  // stays TXL_FAM_POLYLINE.
  pl->closed = flags & 1 ? 1 : 0;
  pl->closed_n = flags & 32 ? 1 : 0;
  pl->ltype_gen = flags & 128 ? 1 : 0;
  // The record was begun as a plain polyline because its family was not yet known; a refused
  // switch of type fails the check.
  return dxf_SetRecordType(pl, TXL_RT(fam, 0));
}

// The widths default to -1.0 rather than 0, so a vertex that gives no width of its own can be told
// from one written with width 0.
const dxf_Field kVertex[] = {
  DXR_FIELD(txl_VertexRec, location[0], 10, R, 0, PointX),
  DXR_FIELD(txl_VertexRec, location[1], 20, R, 0, PointY),
  DXR_FIELD(txl_VertexRec, location[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_VertexRec, start_width, 40, R, -1.0, nullptr),
  DXR_FIELD(txl_VertexRec, end_width, 41, R, -1.0, nullptr),
  DXR_FIELD(txl_VertexRec, bulge, 42, R, 0, nullptr),
  DXR_FIELD(txl_VertexRec, flags, 70, I, 0, nullptr),
  DXR_FIELD(txl_VertexRec, tangent, 50, R, 0, nullptr),
  DXR_FIELD(txl_VertexRec, face[0], 71, DXR_F_COUNT, 0, nullptr),
  DXR_FIELD(txl_VertexRec, face[1], 72, DXR_F_COUNT, 0, nullptr),
  DXR_FIELD(txl_VertexRec, face[2], 73, DXR_F_COUNT, 0, nullptr),
  DXR_FIELD(txl_VertexRec, face[3], 74, DXR_F_COUNT, 0, nullptr),
};

// Missing coordinates are reported but do not fail the vertex. Z may be absent without a message.
// The count passed beside kRequired is written by hand and must follow the array.
MSG_ID VertexCheck(dxf_ItemRead *r)
{
  static const int32_t kRequired[] = {10, 20};
  dxf__ReportMissing(r, DXR_CTX_E, kRequired, 2);
  return 0;
}

/* ---- INSERT and ATTRIB ------------------------------------------------------ */

const dxf_Field kInsert[] = {
  DXR_FIELD(txl_InsertRec, block, 2, DXR_F_BREF, 0, BlockName),
  DXR_FIELD(txl_InsertRec, insert[0], 10, R, 0, PointX),
  DXR_FIELD(txl_InsertRec, insert[1], 20, R, 0, PointY),
  DXR_FIELD(txl_InsertRec, insert[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_InsertRec, xscale, 41, R, 1.0, nullptr),
  DXR_FIELD(txl_InsertRec, yscale, 42, R, 1.0, nullptr),
  DXR_FIELD(txl_InsertRec, zscale, 43, R, 1.0, nullptr),
  DXR_FIELD(txl_InsertRec, rotation, 50, R, 0, nullptr),
  DXR_FIELD(txl_InsertRec, columns, 70, DXR_F_COUNT, 1, nullptr),
  DXR_FIELD(txl_InsertRec, rows, 71, DXR_F_COUNT, 1, nullptr),
  DXR_FIELD(txl_InsertRec, column_spacing, 44, R, 0, nullptr),
  DXR_FIELD(txl_InsertRec, row_spacing, 45, R, 0, nullptr),
  DXR_FIELD(txl_InsertRec, attribs_follow, 66, I, 0, nullptr),
};

// Decides by group 66 whether the group 0 just met belongs to the INSERT, then reads one ATTRIB
// per call until SEQEND.
MSG_ID InsertGroup0(dxf_ItemRead *r, int *done)
{
  dxf_InputState &in = dxf_In;
  txl_InsertRec *ins = (txl_InsertRec *)r->rec;
  // Without attributes there is no SEQEND either: this group 0 opens the next item and is pushed
  // back for its reader. Any value but 0 counts as attributes following.
  if (ins->attribs_follow == 0) {
    *done = 1;
    return dxf__PushBackGroup();
  }
  if (dxf__NextLine()) return DXR_POSTED;
  if (dxf__WordIs("SEQEND")) {
    *done = 1;
    return 0;
  }
  if (!dxf__WordIs("ATTRIB")) {
    // Two messages: the first says, with the INSERT's context, that attributes were expected; the
    // second deals with the name found and supplies the status.
    dxf__ReadError(DXR_CTX_E, DXR_ATTRIBS_EXPECTED);
    return dxf__UnexpectedGroup0(0);
  }
  MSG_ID st = dxf__GrowArray(ins, &ins->attribs, (uint32_t)r->count, sizeof(MDA_PTR));
  if (st) return st;
  // As with vertices, the owner's start line is restored whether or not the ATTRIB could be read.
  int32_t line = in.record_line;
  MDA_PTR a = MDA_NULL_PTR;
  st = dxf__ReadAttrib(&a);
  in.record_line = line;
  if (st) return st;
  ins->attribs[r->count++] = a;
  return 0;
}

// Also runs for an INSERT without attributes, where r->count is 0 and no list was grown.
MSG_ID InsertCheck(dxf_ItemRead *r)
{
  static const int32_t kRequired[] = {2, 10, 20};
  txl_InsertRec *ins = (txl_InsertRec *)r->rec;
  MSG_ID st = dxf__ShrinkArray(ins, &ins->attribs, (uint32_t)r->count, sizeof(MDA_PTR));
  if (st) return st;
  ins->attrib_count = r->count;
  // The file gives the block by name only, so the pointer starts out null.
  ins->block_ptr = MDA_NULL_PTR;
  dxf__ReportMissing(r, DXR_CTX_E, kRequired, 3);
  return 0;
}

// Alignment X and Y have field names though AttribCheck does not list them as required:
// dxf__SecondAlignment asks for them only under some justifications.
const dxf_Field kAttrib[] = {
  DXR_FIELD(txl_AttribRec, insert[0], 10, R, 0, AttribX),
  DXR_FIELD(txl_AttribRec, insert[1], 20, R, 0, AttribY),
  DXR_FIELD(txl_AttribRec, insert[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_AttribRec, height, 40, R, 0, Height),
  DXR_FIELD(txl_AttribRec, value, 1, DXR_F_TEXT, 0, Value),
  DXR_FIELD(txl_AttribRec, tag, 2, DXR_F_TEXT, 0, Tag),
  DXR_FIELD(txl_AttribRec, flags, 70, I, 0, AttribFlags),
  DXR_FIELD(txl_AttribRec, field_length, 73, I, 0, nullptr),
  DXR_FIELD(txl_AttribRec, rotation, 50, R, 0, nullptr),
  DXR_FIELD(txl_AttribRec, xscale, 41, R, 1.0, nullptr),
  DXR_FIELD(txl_AttribRec, oblique, 51, R, 0, nullptr),
  DXR_FIELD(txl_AttribRec, style, 7, DXR_F_NAME, 0, nullptr),
  DXR_FIELD(txl_AttribRec, generation, 71, I, 0, nullptr),
  DXR_FIELD(txl_AttribRec, hjust, 72, I, 0, nullptr),
  DXR_FIELD(txl_AttribRec, vjust, 74, I, 0, nullptr),
  DXR_FIELD(txl_AttribRec, align[0], 11, R, 0, AlignX),
  DXR_FIELD(txl_AttribRec, align[1], 21, R, 0, AlignY),
  DXR_FIELD(txl_AttribRec, align[2], 31, R, 0, nullptr),
};

MSG_ID AttribCheck(dxf_ItemRead *r)
{
  static const int32_t kRequired[] = {10, 20, 40, 1, 2, 70};
  txl_AttribRec *a = (txl_AttribRec *)r->rec;
  // Asks whether group 7 was read, not whether the style is empty. The whole of dxf_DefaultStyle
  // is copied, so the style field must be at least that large.
  if (!dxf__Seen(r, 7)) memcpy(a->style, dxf_DefaultStyle, sizeof dxf_DefaultStyle);
  // Done here because the answer needs both 72 and 74: hjust 0 with vjust 2 already calls for the
  // second point.
  dxf__SecondAlignment(r, a->hjust != 0 || a->vjust != 0);
  dxf__ReportMissing(r, DXR_CTX_E, kRequired, 6);
  return 0;
}

/* ---- DIMENSION -------------------------------------------------------------- */

#define DEFPOINT(n)                                                                    \
  DXR_FIELD(txl_DimensionRec, point1##n[0], 10 + n, R, 0, DefPoint[n - 3][0]),         \
      DXR_FIELD(txl_DimensionRec, point1##n[1], 20 + n, R, 0, DefPoint[n - 3][1]),     \
      DXR_FIELD(txl_DimensionRec, point1##n[2], 30 + n, R, 0, nullptr)
// DEFPOINT(3) makes the rows for point13 with codes 13, 23 and 33 and the names DefPoint[0]; Z has
// no name, as it is not required.
const dxf_Field kDimension[] = {
  DXR_FIELD(txl_DimensionRec, block, 2, DXR_F_BREF, 0, BlockName),
  DXR_FIELD(txl_DimensionRec, style, 3, DXR_F_NAME, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, defpoint[0], 10, R, 0, DefX),
  DXR_FIELD(txl_DimensionRec, defpoint[1], 20, R, 0, DefY),
  DXR_FIELD(txl_DimensionRec, defpoint[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, text_mid[0], 11, R, 0, MidX),
  DXR_FIELD(txl_DimensionRec, text_mid[1], 21, R, 0, MidY),
  DXR_FIELD(txl_DimensionRec, text_mid[2], 31, R, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, block_insert[0], 12, R, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, block_insert[1], 22, R, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, block_insert[2], 32, R, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, type, 70, I, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, text, 1, DXR_F_TEXT, 0, nullptr),
  DEFPOINT(3), DEFPOINT(4), DEFPOINT(5), DEFPOINT(6),
  DXR_FIELD(txl_DimensionRec, leader_length, 40, R, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, angle, 50, R, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, horiz_dir, 51, R, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, oblique, 52, R, 0, nullptr),
  DXR_FIELD(txl_DimensionRec, text_rotation, 53, R, 0, nullptr),
};
#undef DEFPOINT

// Checks first what each dimension needs, then the definition points its kind needs; the stored
// type itself is not changed.
MSG_ID DimensionCheck(dxf_ItemRead *r)
{
  static const int32_t kRequired[] = {2, 10, 20, 11, 21};
  static const int32_t k1314[] = {13, 23, 14, 24}, k15[] = {15, 25}, k16[] = {16, 26};
  txl_DimensionRec *d = (txl_DimensionRec *)r->rec;
  d->block_ptr = MDA_NULL_PTR;
  dxf__ReportMissing(r, DXR_CTX_E, kRequired, 5);
  /* The kind of dimension the points are checked for: 70 stands for 6;
  ** otherwise the flags without bit 128 (the sign kept). */
  int32_t type = d->type == 70 ? 6 : d->type % 128;
  // Example: 129 % 128 is 1, so points 13 and 14 are asked for. 70 would stay 70 under the
  // remainder and match no test, hence its own case.
  if (type == 0 || type == 1 || type == 2 || type == 5 || type == 6)
    dxf__ReportMissing(r, DXR_CTX_E, k1314, 4);
  // The tests overlap on purpose: kind 2 needs points 13 to 16, kind 5 needs 13 to 15, kinds 3 and
  // 4 only 15.
  if (type >= 2 && type <= 5) dxf__ReportMissing(r, DXR_CTX_E, k15, 2);
  if (type == 2) dxf__ReportMissing(r, DXR_CTX_E, k16, 2);
  return 0;
}

#undef R
#undef I

// The only kind here with a group function, as 66, 70 and 75 are not in kPolyline.
const dxf_ItemKind kPolylineKind = {TXL_RT(TXL_FAM_POLYLINE, 0), kPolyline, Count(kPolyline),
                                    PolylineGroup, PolylineGroup0, PolylineCheck};
const dxf_ItemKind kVertexKind = {TXL_RT(TXL_FAM_VERTEX, 0), kVertex, Count(kVertex), nullptr,
                                  nullptr, VertexCheck};
const dxf_ItemKind kInsertKind = {TXL_RT(TXL_FAM_INSERT, 0), kInsert, Count(kInsert), nullptr,
                                  InsertGroup0, InsertCheck};
const dxf_ItemKind kAttribKind = {TXL_RT(TXL_FAM_ATTRIB, 0), kAttrib, Count(kAttrib), nullptr,
                                  nullptr, AttribCheck};
const dxf_ItemKind kDimensionKind = {TXL_RT(TXL_FAM_DIMENSION, 0), kDimension,
                                     Count(kDimension), nullptr, nullptr, DimensionCheck};

}  // namespace

/* After the POLYLINE, the SEQEND entity's groups are passed over. */
MSG_ID dxf__ReadPolyline(MDA_PTR *out)
{
  MSG_ID st = dxf__ReadItem(&kPolylineKind, out);
  // A failed read is passed up at once, without skipping on.
  return st ? st : dxf__SkipToGroup0();
}

// PolylineGroup0 has already taken the name VERTEX, so reading starts with the groups after it.
MSG_ID dxf__ReadVertex(MDA_PTR *out) { return dxf__ReadItem(&kVertexKind, out); }

/* After the INSERT, its SEQEND's groups (if attributes followed). */
MSG_ID dxf__ReadInsert(MDA_PTR *out)
{
  MSG_ID st = dxf__ReadItem(&kInsertKind, out);
  // Without attributes the pushed-back group 0 comes next, so nothing of the following entity is
  // lost.
  return st ? st : dxf__SkipToGroup0();
}

MSG_ID dxf__ReadAttrib(MDA_PTR *out) { return dxf__ReadItem(&kAttribKind, out); }

// A dimension owns no records and has no SEQEND, so no skip follows.
MSG_ID dxf__ReadDimension(MDA_PTR *out) { return dxf__ReadItem(&kDimensionKind, out); }
