/*
** dxr_ent13.cpp -- the readers of the version-13 entities whose records
** are tables of fields: ELLIPSE, RAY, XLINE, OLEFRAME, TOLERANCE, ATTDEF,
** MTEXT (its text as 256-byte pieces) and LEADER (its vertex list and the
** annotation it points to).
*/
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "dxf/dxr_v13items.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

#define R DXR_F_REAL
#define I DXR_F_INT
#define N DXR_F_NAME
#define T DXR_F_TEXT

/* Short names of the fields reports give. */
const char *const kCentre[3] = {"centre x", "centre y", "centre z"};
const char *const kMajor[3] = {"major axis x", "major axis y", "major axis z"};
const char *const kBase[3] = {"base point x", "base point y", "base point z"};
const char *const kDir[3] = {"direction x", "direction y", "direction z"};
const char *const kInsert[3] = {"insertion point x", "insertion point y", "insertion point z"};
const char *const kAlign[2] = {"alignment point x", "alignment point y"};

template <size_t K>
constexpr int Count(const dxf_Field (&)[K]) { return (int)K; }

template <const int32_t *Codes, size_t K>
MSG_ID Required(dxf_ItemRead *r)
{
  dxf__ReportMissing(r, DXR_CTX_E, Codes, (int)K);
  return 0;
}
#define REQUIRED(a) Required<a, sizeof a / sizeof a[0]>

/* ---- ELLIPSE, RAY, XLINE, OLEFRAME --------------------------------------- */

const dxf_Field kEllipse[] = {
  DXR_FIELD(txl_EllipseRec, centre[0], 10, R, 0, kCentre[0]),
  DXR_FIELD(txl_EllipseRec, centre[1], 20, R, 0, kCentre[1]),
  DXR_FIELD(txl_EllipseRec, centre[2], 30, R, 0, kCentre[2]),
  DXR_FIELD(txl_EllipseRec, major[0], 11, R, 0, kMajor[0]),
  DXR_FIELD(txl_EllipseRec, major[1], 21, R, 0, kMajor[1]),
  DXR_FIELD(txl_EllipseRec, major[2], 31, R, 0, kMajor[2]),
  DXR_FIELD(txl_EllipseRec, ratio, 40, R, 0, "axis ratio"),
  DXR_FIELD(txl_EllipseRec, start_param, 41, R, 0, "start parameter"),
  DXR_FIELD(txl_EllipseRec, end_param, 42, R, 0, "end parameter"),
};
const int32_t kEllipseRequired[] = {10, 20, 30, 11, 21, 31, 40, 41, 42};

const dxf_Field kRay[] = {
  DXR_FIELD(txl_RayRec, point[0], 10, R, 0, kBase[0]),
  DXR_FIELD(txl_RayRec, point[1], 20, R, 0, kBase[1]),
  DXR_FIELD(txl_RayRec, point[2], 30, R, 0, kBase[2]),
  DXR_FIELD(txl_RayRec, direction[0], 11, R, 0, kDir[0]),
  DXR_FIELD(txl_RayRec, direction[1], 21, R, 0, kDir[1]),
  DXR_FIELD(txl_RayRec, direction[2], 31, R, 0, kDir[2]),
};
const int32_t kRayRequired[] = {10, 20, 30, 11, 21, 31};

const dxf_ItemKind kEllipseKind = {TXL_RT_ELLIPSE, kEllipse, Count(kEllipse), nullptr, nullptr,
                                   REQUIRED(kEllipseRequired)};
const dxf_ItemKind kRayKind = {TXL_RT(TXL_FAM_RAY, 0), kRay, Count(kRay), nullptr, nullptr,
                               REQUIRED(kRayRequired)};
const dxf_ItemKind kXlineKind = {TXL_RT(TXL_FAM_XLINE, 0), kRay, Count(kRay), nullptr, nullptr,
                                 REQUIRED(kRayRequired)};
/* Only the common groups: every other group is one it does not take. */
const dxf_ItemKind kOleFrameKind = {TXL_RT(TXL_FAM_OLEFRAME, 0), nullptr, 0, nullptr, nullptr,
                                    nullptr};

/* ---- TOLERANCE ------------------------------------------------------------- */

const dxf_Field kTolerance[] = {
  DXR_FIELD(txl_ToleranceRec, insert[0], 10, R, 0, kInsert[0]),
  DXR_FIELD(txl_ToleranceRec, insert[1], 20, R, 0, kInsert[1]),
  DXR_FIELD(txl_ToleranceRec, insert[2], 30, R, 0, kInsert[2]),
  DXR_FIELD(txl_ToleranceRec, xdir[0], 11, R, 1.0, nullptr),
  DXR_FIELD(txl_ToleranceRec, xdir[1], 21, R, 0, nullptr),
  DXR_FIELD(txl_ToleranceRec, xdir[2], 31, R, 0, nullptr),
  DXR_FIELD(txl_ToleranceRec, text, 1, T, 0, "tolerance text"),
  DXR_FIELD(txl_ToleranceRec, style, 3, N, 0, "dimension style"),
};

MSG_ID ToleranceCheck(dxf_ItemRead *r)
{
  static const int32_t kFirst[] = {10, 20, 30, 1};
  txl_ToleranceRec *t = (txl_ToleranceRec *)r->rec;
  dxf__ReportMissing(r, DXR_CTX_E, kFirst, 4);
  if (!dxf__Seen(r, 3)) {
    memcpy(t->style, dxf_DefaultStyle, sizeof dxf_DefaultStyle);
    dxf__MissingText(DXR_CTX_E, "dimension style", 3, dxf_DefaultStyle);
  }
  return 0;
}

const dxf_ItemKind kToleranceKind = {TXL_RT(TXL_FAM_TOLERANCE, 0), kTolerance, Count(kTolerance),
                                     nullptr, nullptr, ToleranceCheck};

/* ---- ATTDEF ------------------------------------------------------------------ */

const dxf_Field kAttdef[] = {
  DXR_FIELD(txl_AttdefRec, insert[0], 10, R, 0, kAlign[0]),
  DXR_FIELD(txl_AttdefRec, insert[1], 20, R, 0, kAlign[1]),
  DXR_FIELD(txl_AttdefRec, insert[2], 30, R, 0, nullptr),
  DXR_FIELD(txl_AttdefRec, height, 40, R, 0, dxf_Names::Height),
  DXR_FIELD(txl_AttdefRec, default_value, 1, T, 0, "default value"),
  DXR_FIELD(txl_AttdefRec, prompt, 3, T, 0, "prompt"),
  DXR_FIELD(txl_AttdefRec, tag, 2, T, 0, dxf_Names::Tag),
  DXR_FIELD(txl_AttdefRec, flags, 70, I, 0, dxf_Names::AttribFlags),
  DXR_FIELD(txl_AttdefRec, field_length, 73, I, 0, nullptr),
  DXR_FIELD(txl_AttdefRec, rotation, 50, R, 0, nullptr),
  DXR_FIELD(txl_AttdefRec, width, 41, R, 1.0, nullptr),
  DXR_FIELD(txl_AttdefRec, oblique, 51, R, 0, nullptr),
  DXR_FIELD(txl_AttdefRec, style, 7, N, 0, nullptr),
  DXR_FIELD(txl_AttdefRec, generation, 71, I, 0, nullptr),
  DXR_FIELD(txl_AttdefRec, hjust, 72, I, 0, nullptr),
  DXR_FIELD(txl_AttdefRec, vjust, 74, I, 0, nullptr),
  DXR_FIELD(txl_AttdefRec, align[0], 11, R, 0, dxf_Names::AlignX),
  DXR_FIELD(txl_AttdefRec, align[1], 21, R, 0, dxf_Names::AlignY),
  DXR_FIELD(txl_AttdefRec, align[2], 31, R, 0, nullptr),
};

MSG_ID AttdefCheck(dxf_ItemRead *r)
{
  static const int32_t kRequired[] = {10, 20, 40, 1, 3, 2, 70};
  txl_AttdefRec *a = (txl_AttdefRec *)r->rec;
  if (!dxf__Seen(r, 7)) memcpy(a->style, dxf_DefaultStyle, sizeof dxf_DefaultStyle);
  dxf__SecondAlignment(r, a->hjust != 0 || a->vjust != 0);
  dxf__ReportMissing(r, DXR_CTX_E, kRequired, 7);
  return 0;
}

const dxf_ItemKind kAttdefKind = {TXL_RT(TXL_FAM_ATTDEF, 0), kAttdef, Count(kAttdef), nullptr,
                                  nullptr, AttdefCheck};

/* ---- MTEXT ---------------------------------------------------------------------- */

const dxf_Field kMtext[] = {
  DXR_FIELD(txl_MtextRec, style, 7, N, 0, nullptr),
  DXR_FIELD(txl_MtextRec, insert[0], 10, R, 0, kInsert[0]),
  DXR_FIELD(txl_MtextRec, insert[1], 20, R, 0, kInsert[1]),
  DXR_FIELD(txl_MtextRec, insert[2], 30, R, 0, kInsert[2]),
  DXR_FIELD(txl_MtextRec, xdir[0], 11, R, 1.0, nullptr),
  DXR_FIELD(txl_MtextRec, xdir[1], 21, R, 0, nullptr),
  DXR_FIELD(txl_MtextRec, xdir[2], 31, R, 0, nullptr),
  DXR_FIELD(txl_MtextRec, height, 40, R, 1.0, "nominal text height"),
  /* The width is optional: without it (or at 0) the text is not wrapped,
  ** its lines break only where it says so. */
  DXR_FIELD(txl_MtextRec, width, 41, R, 0.0, nullptr),
  DXR_FIELD(txl_MtextRec, attachment, 71, I, 1, "attachment point"),
  /* The drawing direction is optional: left to right (1) when left out,
  ** as sound writers leave it. */
  DXR_FIELD(txl_MtextRec, direction, 72, I, 1, nullptr),
  DXR_FIELD(txl_MtextRec, rotation, 50, R, 0, nullptr),
  DXR_FIELD(txl_MtextRec, line_spacing, 44, R, 1.0, nullptr),
};

/* Groups 1 and 3 each open a piece at the end of the text. */
int MtextGroup(dxf_ItemRead *r, int32_t code, MSG_ID *st)
{
  if (code != 1 && code != 3) return 0;
  txl_MtextRec *m = (txl_MtextRec *)r->rec;
  *st = dxf__GrowArray(m, &m->chunks, (uint32_t)m->chunk_count, TXL_MTEXT_CHUNK);
  if (*st) {
    *st = DXR_NO_MEMORY;
    return 1;
  }
  if (dxf__CopyText(m->chunks[m->chunk_count], TXL_MTEXT_CHUNK, DXR_CTX_B)) {
    *st = DXR_POSTED;
    return 1;
  }
  m->chunk_count++;
  r->extra[0] = 1;
  return 1;
}

MSG_ID MtextCheck(dxf_ItemRead *r)
{
  static const int32_t kRequired[] = {10, 20, 30, 40, 71};
  txl_MtextRec *m = (txl_MtextRec *)r->rec;
  if (!dxf__Seen(r, 7)) memcpy(m->style, dxf_DefaultStyle, sizeof dxf_DefaultStyle);
  /* The direction (group 11, world coordinates) says where the text
  ** runs; a file that gives only the rotation (group 50, degrees) turns
  ** it by that in the coordinates of its extrusion (the world's x axis
  ** turned by the rotation unless the extrusion turns them); one that
  ** gives neither runs along the world's x axis. */
  if (!dxf__Seen(r, 11) && !dxf__Seen(r, 21) && dxf__Seen(r, 50)) {
    const double a = m->rotation * (M_PI / 180.0);
    double ax[3], ay[3], az[3];
    txl_OcsAxes(m->p.eh.extrusion, 1e-12, ax, ay, az);
    /* + 0.0: a sum of two negative zeros is written as 0, not -0. */
    for (int i = 0; i < 3; i++) m->xdir[i] = cos(a) * ax[i] + sin(a) * ay[i] + 0.0;
  }
  if (!r->extra[0]) dxf__MissingText(DXR_CTX_E, "text", 1, "");
  dxf__ReportMissing(r, DXR_CTX_E, kRequired, (int)std::size(kRequired));
  return dxf__ShrinkArray(m, &m->chunks, (uint32_t)m->chunk_count, TXL_MTEXT_CHUNK);
}

const dxf_ItemKind kMtextKind = {TXL_RT(TXL_FAM_MTEXT, 0), kMtext, Count(kMtext), MtextGroup,
                                 nullptr, MtextCheck};

/* ---- LEADER ----------------------------------------------------------------------- */

const dxf_Field kLeader[] = {
  DXR_FIELD(txl_LeaderRec, style, 3, N, 0, "dimension style"),
  /* The annotation's height and width are optional: a leader may have
  ** no annotation, and writers leave them out. */
  DXR_FIELD(txl_LeaderRec, text_height, 40, R, 1.0, nullptr),
  DXR_FIELD(txl_LeaderRec, text_width, 41, R, 1.0, nullptr),
  DXR_FIELD(txl_LeaderRec, arrowhead, 71, I, 1, nullptr),
  DXR_FIELD(txl_LeaderRec, path_type, 72, I, 0, nullptr),
  DXR_FIELD(txl_LeaderRec, creation, 73, I, 3, nullptr),
  DXR_FIELD(txl_LeaderRec, hook_dir, 74, I, 0, nullptr),
  DXR_FIELD(txl_LeaderRec, hook, 75, I, 0, nullptr),
  /* The colour of a leader whose dimension style colours it by block:
  ** optional (other writers leave it out when the style does not). */
  DXR_FIELD(txl_LeaderRec, byblock_colour, 77, I, 0, nullptr),
  DXR_FIELD(txl_LeaderRec, horiz_dir[0], 211, R, 0, nullptr),
  DXR_FIELD(txl_LeaderRec, horiz_dir[1], 221, R, 1.0, nullptr),
  DXR_FIELD(txl_LeaderRec, horiz_dir[2], 231, R, 0, nullptr),
  DXR_FIELD(txl_LeaderRec, block_offset[0], 212, R, 1.0, nullptr),
  DXR_FIELD(txl_LeaderRec, block_offset[1], 222, R, 0, nullptr),
  DXR_FIELD(txl_LeaderRec, block_offset[2], 232, R, 0, nullptr),
};

/* The vertices of the LEADER being read. */
struct LeaderState {
  std::vector<double> xyz;   /* 3 per vertex */
  bool count_seen = false;   /* group 76 */
  int set = 0;               /* the last vertex's coordinates given */
  bool annotated = false;    /* group 340 */
  dxf_ListStart start;       /* the first vertex's 10 */
} g_leader;

int LeaderGroup(dxf_ItemRead *r, int32_t code, MSG_ID *st)
{
  txl_LeaderRec *l = (txl_LeaderRec *)r->rec;
  LeaderState &s = g_leader;
  *st = 0;
  switch (code) {
  case 76:
    /* A hint: the vertices are those that follow; any before it are
    ** dropped, and told. */
    if (dxf__ReadCount(&l->vertex_count)) *st = DXR_POSTED;
    dxf__DropList(&s.start);
    s.xyz.clear();
    s.set = 0;
    s.count_seen = true;
    return 1;
  case 10:
  case 20:
  case 30: {
    const int32_t line = dxf_In.line;
    const int bit = 1 << (code / 10 - 1);
    const bool open = !s.xyz.empty();
    if (code != 10 && open && (s.set & bit)) dxf__GivenAgain(code, line);
    double v;
    if (dxf__ReadReal(&v)) {
      *st = DXR_POSTED;
      return 1;
    }
    if (code == 10) {
      s.set = 1;
      dxf__ListValue(&s.start, code, line);
      try {
        s.xyz.insert(s.xyz.end(), {v, 0.0, 0.0});
      } catch (...) {
        *st = dxf__ReadError(DXR_CTX_E, DXR_NO_MEMORY);
      }
    } else if (open) {
      s.set |= bit;
      s.xyz[s.xyz.size() - (code == 20 ? 2 : 1)] = v;
    } else {
      dxf__PassedOver(code, line);
    }
    return 1;
  }
  case 340: {
    char h[TXL_HANDLE_LEN];
    int ok;
    if (s.annotated) dxf__GivenAgain(code, dxf_In.line);
    s.annotated = true;
    dxf_In.ref_line = dxf_In.line;
    if (dxf__CopyHandle(h, &ok)) *st = DXR_POSTED;
    else if (ok && dxf__HandleToPointer(h, &l->annotation)) *st = DXR_POSTED;
    return 1;
  }
  default: return 0;
  }
}

MSG_ID LeaderCheck(dxf_ItemRead *r)
{
  txl_LeaderRec *l = (txl_LeaderRec *)r->rec;
  LeaderState &s = g_leader;
  int32_t n = (int32_t)(s.xyz.size() / 3);
  if (!dxf__Seen(r, 3)) {
    memcpy(l->style, dxf_DefaultStyle, sizeof dxf_DefaultStyle);
    dxf__MissingText(DXR_CTX_E, "dimension style", 3, dxf_DefaultStyle);
  }
  if (s.count_seen) dxf__CountDiffers(76, l->vertex_count, n);
  if (!s.count_seen) {
    /* Without its count the leader keeps no vertex. */
    dxf__MissingInt(DXR_CTX_E, "number of vertices", 76, 0);
    n = 0;
  }
  l->vertex_count = n;
  return dxf__PutArray(l, &l->vertices, s.xyz.data(), (size_t)n * 3 * sizeof(double));
}

const dxf_ItemKind kLeaderKind = {TXL_RT(TXL_FAM_LEADER, 0), kLeader, Count(kLeader), LeaderGroup,
                                  nullptr, LeaderCheck};

#undef R
#undef I
#undef N
#undef T

}  // namespace

MSG_ID dxf__PutArray(void *record, void *field, const void *data, size_t bytes)
{
  void *none = nullptr;
  if (bytes == 0) {
    memcpy(field, &none, sizeof none);
    return 0;
  }
  if (bytes > UINT32_MAX - 64) return dxf__ReadError(DXR_CTX_E, DXR_NO_MEMORY);
  /* The field itself holds the block: the record's chain notes where
  ** each block's address is kept. */
  if (mda_AllocMemory(0, record, (uint32_t)bytes, field) != 0) {
    memcpy(field, &none, sizeof none);
    msg_Flush(MSG_F_ALL);
    return dxf__ReadError(DXR_CTX_E, DXR_NO_MEMORY);
  }
  void *block;
  memcpy(&block, field, sizeof block);
  memcpy(block, data, bytes);
  return 0;
}

MSG_ID dxf__ReadEllipse(MDA_PTR *out) { return dxf__ReadItem(&kEllipseKind, out); }
MSG_ID dxf__ReadRay(MDA_PTR *out) { return dxf__ReadItem(&kRayKind, out); }
MSG_ID dxf__ReadXline(MDA_PTR *out) { return dxf__ReadItem(&kXlineKind, out); }
MSG_ID dxf__ReadOleFrame(MDA_PTR *out) { return dxf__ReadItem(&kOleFrameKind, out); }
MSG_ID dxf__ReadTolerance(MDA_PTR *out) { return dxf__ReadItem(&kToleranceKind, out); }
MSG_ID dxf__ReadAttdef(MDA_PTR *out) { return dxf__ReadItem(&kAttdefKind, out); }
MSG_ID dxf__ReadMtext(MDA_PTR *out) { return dxf__ReadItem(&kMtextKind, out); }

MSG_ID dxf__ReadLeader(MDA_PTR *out)
{
  g_leader.xyz.clear();
  g_leader.count_seen = false;
  g_leader.set = 0;
  g_leader.annotated = false;
  g_leader.start = dxf_ListStart();
  MSG_ID st = dxf__ReadItem(&kLeaderKind, out);
  g_leader.xyz.clear();
  g_leader.xyz.shrink_to_fit();
  return st;
}
