/*
** dxr_ent13list.cpp -- the readers of the version-13 entities built of
** growing lists: SPLINE (knots, control points, weights, fit points),
** MLINE (vertices, each with its element lists), REGION, BODY and 3DSOLID
** (modeler data records of text pieces) and VIEWPORT (its view settings
** from its extended data, its frozen layers).
**
** The lists are gathered while the groups come and hung on the record
** once, whole, when the entity ends: a count in the file sizes nothing,
** and a record of many blocks costs no chain walk per value.
*/
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dxf/dxr_v13items.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

namespace {

#define R DXR_F_REAL
#define I DXR_F_INT

template <size_t K>
constexpr int Count(const dxf_Field (&)[K]) { return (int)K; }

/* A list that did not fit in memory: the entity database's own report
** first, when it made one, then the reader's. */
MSG_ID NoMemory(void)
{
  msg_Flush(MSG_F_ALL);
  return dxf__ReadError(DXR_CTX_E, DXR_NO_MEMORY);
}

/* ---- SPLINE ------------------------------------------------------------------ */

const dxf_Field kSpline[] = {
  DXR_FIELD(txl_SplineRec, degree, 71, I, 0, "degree"),
  DXR_FIELD(txl_SplineRec, flags, 70, I, 0, "spline flags"),
  /* The tolerances are optional: writers leave out the defaults. */
  DXR_FIELD(txl_SplineRec, knot_tol, 42, R, 0.001, nullptr),
  DXR_FIELD(txl_SplineRec, ctrl_tol, 43, R, 0.001, nullptr),
  DXR_FIELD(txl_SplineRec, fit_tol, 44, R, 0.001, nullptr),
  DXR_FIELD(txl_SplineRec, start_tangent[0], 12, R, 1.0, nullptr),
  DXR_FIELD(txl_SplineRec, start_tangent[1], 22, R, 0, nullptr),
  DXR_FIELD(txl_SplineRec, start_tangent[2], 32, R, 0, nullptr),
  DXR_FIELD(txl_SplineRec, end_tangent[0], 13, R, 1.0, nullptr),
  DXR_FIELD(txl_SplineRec, end_tangent[1], 23, R, 0, nullptr),
  DXR_FIELD(txl_SplineRec, end_tangent[2], 33, R, 0, nullptr),
};

struct SplineState {
  std::vector<double> knots, ctrl, weights, fit;   /* ctrl, fit: 3 per point */
  /* Weights given as one list after the count and before the points, as
  ** writers put them out: they belong to the points in order. */
  std::vector<double> leading;
  bool seen72 = false, seen73 = false, weights_seen = false;
  int64_t weights_read = 0;
  /* The coordinates the last control and fit points were given (bit 0 x,
  ** 1 y, 2 z). */
  int ctrl_set = 0, fit_set = 0;
  /* The first value of each list (knots; control points and their
  ** leading weights; fit points), told when a count drops it. */
  dxf_ListStart knots_start, ctrl_start, fit_start;
} g_spline;

/* A coordinate of a point of a list: x (group 10, 11 ...) opens the point;
** y and z (20, 30 ...) before any point are passed over, given twice for
** one point told; *set holds the coordinates given; line is the code's.
** 1 when the value goes into the point. */
bool PointGroup(int32_t code, int32_t line, bool open, int *set)
{
  const int bit = 1 << (code / 10 - 1);
  if (bit == 1) {
    *set = 1;
    return true;
  }
  if (!open) {
    dxf__PassedOver(code, line);
    return false;
  }
  if (*set & bit) dxf__GivenAgain(code, line);
  *set |= bit;
  return true;
}

int SplineGroup(dxf_ItemRead *r, int32_t code, MSG_ID *st)
{
  txl_SplineRec *s = (txl_SplineRec *)r->rec;
  SplineState &g = g_spline;
  *st = 0;
  try {
    switch (code) {
    case 72:
    case 73:
    case 74: {
      int32_t n;
      if (dxf__ReadCount(&n)) {
        *st = DXR_POSTED;
        return 1;
      }
      /* A count starts its list again; the values that follow fill it,
      ** those before it are dropped and told. */
      if (code == 72) {
        dxf__DropList(&g.knots_start);
        g.knots.clear(), g.seen72 = true, s->knot_count = n;
      } else if (code == 73) {
        dxf__DropList(&g.ctrl_start);
        g.ctrl.clear(), g.weights.clear(), g.leading.clear(), g.seen73 = true, s->ctrl_count = n;
      } else if (n != 0) {
        dxf__DropList(&g.fit_start);
        g.fit.clear(), s->fit_count = n;
      }
      return 1;
    }
    case 10: case 20: case 30: case 11: case 21: case 31: case 40: case 41: {
      const int32_t line = dxf_In.line;
      double v;
      if (dxf__ReadReal(&v)) {
        *st = DXR_POSTED;
        return 1;
      }
      if (code == 10) {
        g.ctrl.insert(g.ctrl.end(), {v, 0.0, 0.0}), g.weights.push_back(0.0);
        dxf__ListValue(&g.ctrl_start, code, line);
      } else if (code == 11) {
        g.fit.insert(g.fit.end(), {v, 0.0, 0.0});
        dxf__ListValue(&g.fit_start, code, line);
      }
      if (code == 10 || code == 11) {
        PointGroup(code, line, true, code == 10 ? &g.ctrl_set : &g.fit_set);
      } else if (code == 40) {
        g.knots.push_back(v);
        dxf__ListValue(&g.knots_start, code, line);
      } else if (code == 41) {
        /* The weight of the point the last 10 opened. */
        if (!g.weights.empty()) g.weights.back() = v;
        else if (g.seen73) g.leading.push_back(v), dxf__ListValue(&g.ctrl_start, code, line);
        else dxf__PassedOver(code, line);
        g.weights_seen = true;
        g.weights_read++;
      } else {
        const bool ctrl = code == 20 || code == 30;
        std::vector<double> &pts = ctrl ? g.ctrl : g.fit;
        if (PointGroup(code, line, !pts.empty(), ctrl ? &g.ctrl_set : &g.fit_set)) pts[pts.size() - ((code == 20 || code == 21) ? 2 : 1)] = v;
      }
      return 1;
    }
    default: return 0;
    }
  } catch (...) {
    *st = NoMemory();
    return 1;
  }
}

MSG_ID SplineCheck(dxf_ItemRead *r)
{
  static const int32_t kFirst[] = {71, 70};
  txl_SplineRec *s = (txl_SplineRec *)r->rec;
  SplineState &g = g_spline;
  int start = dxf__Seen(r, 12) || dxf__Seen(r, 22) || dxf__Seen(r, 32);
  int end = dxf__Seen(r, 13) || dxf__Seen(r, 23) || dxf__Seen(r, 33);
  s->tangents = (start ? 1 : 0) | (end ? 2 : 0);
  dxf__ReportMissing(r, DXR_CTX_E, kFirst, 2);
  if (!g.seen72) dxf__MissingInt(DXR_CTX_E, "number of knots", 72, 0);
  if (!g.seen73) dxf__MissingInt(DXR_CTX_E, "number of control points", 73, 0);
  /* The counts are those of the values read; one that said otherwise is
  ** told (a value lost or one of another group taken in). */
  if (g.seen72) dxf__CountDiffers(72, s->knot_count, (int64_t)g.knots.size());
  if (g.seen73) dxf__CountDiffers(73, s->ctrl_count, (int64_t)(g.ctrl.size() / 3));
  if (s->fit_count != 0) dxf__CountDiffers(74, s->fit_count, (int64_t)(g.fit.size() / 3));
  if (g.weights_seen) dxf__CountDiffers(41, (int64_t)(g.ctrl.size() / 3), g.weights_read);
  s->knot_count = (int32_t)g.knots.size();
  s->ctrl_count = (int32_t)(g.ctrl.size() / 3);
  for (size_t i = 0; i < g.leading.size() && i < g.weights.size(); i++) g.weights[i] = g.leading[i];
  s->fit_count = (int32_t)(g.fit.size() / 3);
  MSG_ID st;
  if ((st = dxf__PutArray(s, &s->knots, g.knots.data(), g.knots.size() * sizeof(double))) ||
      (st = dxf__PutArray(s, &s->ctrl, g.ctrl.data(), g.ctrl.size() * sizeof(double))) ||
      (st = dxf__PutArray(s, &s->fit, g.fit.data(), g.fit.size() * sizeof(double))))
    return st;
  if (g.weights_seen)
    return dxf__PutArray(s, &s->weights, g.weights.data(), g.weights.size() * sizeof(double));
  return 0;
}

const dxf_ItemKind kSplineKind = {TXL_RT(TXL_FAM_SPLINE, 0), kSpline, Count(kSpline), SplineGroup,
                                  nullptr, SplineCheck};

/* ---- MLINE ------------------------------------------------------------------------ */

const dxf_Field kMline[] = {
  DXR_FIELD(txl_MlineRec, style, 2, DXR_F_NAME, 0, "multiline style name"),
  DXR_FIELD(txl_MlineRec, scale, 40, R, 0, "scale factor"),
  DXR_FIELD(txl_MlineRec, justification, 70, I, 0, "justification"),
  DXR_FIELD(txl_MlineRec, flags, 71, I, 0, "flags"),
  DXR_FIELD(txl_MlineRec, start[0], 10, R, 0, "start point x"),
  DXR_FIELD(txl_MlineRec, start[1], 20, R, 0, "start point y"),
  DXR_FIELD(txl_MlineRec, start[2], 30, R, 0, "start point z"),
};

struct MlElem {
  int32_t given[2] = {-1, -1};      /* 74, 75 */
  std::vector<double> values[2];    /* 41, 42 */
};
struct MlVertex {
  double v[9] = {0, 0, 0, 1, 0, 0, 0.7071068, 0.7071068, 0};   /* 11, 12, 13 */
  bool listed = false;              /* it has an element list */
  std::vector<MlElem> elems;
};

struct MlineState {
  std::vector<MlVertex> verts;
  int32_t n72 = 0;                  /* vertices group 72 made */
  int32_t elements = 0;             /* 73, grown by 74 */
  int32_t given73 = 0;              /* 73 as given */
  int set = 0;                      /* the last vertex's groups given */
  int32_t listed_below = 0;         /* 73 after 72: vertices below get lists */
  bool made72 = false, known = false, seen73 = false, seen340 = false;
  int32_t elem = -1;                /* current element of the last vertex */
  /* The first vertex (11), the first element of a list (74) and the
  ** current element's first fill (42): told when a count drops them. */
  dxf_ListStart verts_start, elems_start, fills_start;
} g_mline;

int MlineGroup(dxf_ItemRead *r, int32_t code, MSG_ID *st)
{
  txl_MlineRec *m = (txl_MlineRec *)r->rec;
  MlineState &g = g_mline;
  *st = 0;
  try {
    switch (code) {
    case 340: {
      char h[TXL_HANDLE_LEN];
      int ok;
      dxf_In.ref_line = dxf_In.line;
      if (dxf__CopyHandle(h, &ok)) *st = DXR_POSTED;
      else if (ok && dxf__HandleToPointer(h, &m->style_ptr)) *st = DXR_POSTED;
      else if (ok) g.seen340 = true;
      return 1;
    }
    case 72:
    case 73: {
      int32_t n;
      if (dxf__ReadCount(&n)) {
        *st = DXR_POSTED;
        return 1;
      }
      if (code == 72) {
        /* The vertices before it are dropped, and told (their elements
        ** with them). */
        dxf__DropList(&g.verts_start);
        g.elems_start = g.fills_start = dxf_ListStart();
        g.verts.clear();
        g.n72 = n;
        g.made72 = true;
        g.elem = -1;
        return 1;
      }
      g.seen73 = true;
      g.elements = n;
      g.given73 = n;
      if (!g.made72) {
        g.known = true;
        return 1;
      }
      /* After 72: the vertices there are (made or to come within its
      ** count) get new, empty lists; elements listed before are dropped,
      ** and told. */
      dxf__DropList(&g.elems_start);
      g.fills_start = dxf_ListStart();
      for (MlVertex &v : g.verts) v.listed = true, v.elems.clear();
      g.listed_below = std::max<int32_t>(g.n72, (int32_t)g.verts.size());
      g.elem = -1;
      return 1;
    }
    case 11: case 21: case 31: case 12: case 22: case 32: case 13: case 23: case 33: {
      const int32_t line = dxf_In.line;
      double x;
      if (dxf__ReadReal(&x)) {
        *st = DXR_POSTED;
        return 1;
      }
      if (code == 11) {
        dxf__ListValue(&g.verts_start, code, line);
        MlVertex v;
        v.listed = g.known || (int32_t)g.verts.size() < g.listed_below;
        g.verts.push_back(std::move(v));
        g.elem = -1;
        g.set = 0;
      }
      const int at = (code % 10 - 1) * 3 + code / 10 - 1;
      if (g.verts.empty()) {
        dxf__PassedOver(code, line);
        return 1;
      }
      if (g.set >> at & 1) dxf__GivenAgain(code, line);
      g.set |= 1 << at;
      g.verts.back().v[at] = x;
      return 1;
    }
    case 74: case 75: case 41: case 42: {
      const int32_t line = dxf_In.line;
      int32_t n = 0;
      double x = 0;
      if (code == 74 || code == 75 ? dxf__ReadCount(&n) : dxf__ReadReal(&x)) {
        *st = DXR_POSTED;
        return 1;
      }
      /* Element groups with no vertex or element to take them. */
      if (g.verts.empty() || !g.verts.back().listed || (code != 74 && g.elem < 0)) {
        dxf__PassedOver(code, line);
        return 1;
      }
      MlVertex &v = g.verts.back();
      if (code == 74) {
        /* The next element of the vertex. */
        dxf__ListValue(&g.elems_start, code, line);
        g.fills_start = dxf_ListStart();
        g.elem++;
        if (g.elem >= g.elements) g.elements = g.elem + 1;
        if ((int32_t)v.elems.size() <= g.elem) v.elems.resize((size_t)g.elem + 1);
        MlElem &e = v.elems[(size_t)g.elem];
        e.given[0] = n;
        e.values[0].clear();
        return 1;
      }
      MlElem &e = v.elems[(size_t)g.elem];
      if (code == 75) {
        dxf__DropList(&g.fills_start);
        e.given[1] = n, e.values[1].clear();
      } else {
        e.values[code == 41 ? 0 : 1].push_back(x);
        if (code == 42) dxf__ListValue(&g.fills_start, code, line);
      }
      return 1;
    }
    default: return 0;
    }
  } catch (...) {
    *st = NoMemory();
    return 1;
  }
}

/* A count from the file against the values read: kept, the list padded
** with zeros, when the padding costs no more than what was read. */
int64_t Padded(int64_t given, int64_t read, int64_t units, int64_t slack)
{
  if (given <= read) return read;
  return (given - read) * units <= read * units + slack ? given : read;
}

MSG_ID MlineCheck(dxf_ItemRead *r)
{
  txl_MlineRec *m = (txl_MlineRec *)r->rec;
  MlineState &g = g_mline;
  static const int32_t kScale[] = {40}, kFlags[] = {70, 71}, kStart[] = {10, 20, 30};
  if (!dxf__Seen(r, 2)) {
    memcpy(m->style, dxf_DefaultStyle, sizeof dxf_DefaultStyle);
    dxf__MissingText(DXR_CTX_E, "multiline style name", 2, dxf_DefaultStyle);
  }
  if (!g.seen340) dxf__MissingInt(DXR_CTX_E, "multiline style", 340, 0);
  dxf__ReportMissing(r, DXR_CTX_E, kScale, 1);
  if (!g.made72) dxf__MissingInt(DXR_CTX_E, "number of vertices", 72, 0);
  dxf__ReportMissing(r, DXR_CTX_E, kFlags, 2);
  if (!g.seen73) dxf__MissingInt(DXR_CTX_E, "number of elements", 73, 2);
  dxf__ReportMissing(r, DXR_CTX_E, kStart, 3);
  /* Counts that disagree with the lists read are told; the lists are
  ** kept as read (or padded, below). */
  if (g.made72) dxf__CountDiffers(72, g.n72, (int64_t)g.verts.size());
  for (const MlVertex &v : g.verts) {
    if (!v.listed) continue;
    if (g.seen73) dxf__CountDiffers(73, g.given73, (int64_t)v.elems.size());
    for (const MlElem &e : v.elems)
      for (int j = 0; j < 2; j++)
        if (e.given[j] >= 0) dxf__CountDiffers(74 + j, e.given[j], (int64_t)e.values[j].size());
  }
  if (!g.made72) {
    /* Without its count the multiline keeps no vertex. */
    m->vertex_count = 0;
    m->element_count = g.seen73 ? std::max<int32_t>(g.elements, 0) : 2;
    return 0;
  }
  if (!g.seen73) g.elements = 2;
  /* The number of elements every list holds: as given (or grown) when
  ** padding the lists costs little, else the most any vertex read, else
  ** the fewest. */
  int64_t listed = 0, used = 0, most = 0, fewest = -1;
  for (const MlVertex &v : g.verts) {
    if (!v.listed) continue;
    int64_t n = (int64_t)v.elems.size();
    listed++, used += n, most = std::max(most, n);
    fewest = fewest < 0 ? n : std::min(fewest, n);
  }
  int64_t elements = std::max<int64_t>(g.elements, 0);
  if (listed > 0 && listed * elements - used > used + 1024) {
    elements = most;
    if (listed * most - used > used + 1024) elements = fewest;
  }
  m->element_count = (int32_t)elements;
  m->vertex_count = (int32_t)g.verts.size();
  MSG_ID st;
  m->vertices = nullptr;
  if (g.verts.empty()) return 0;
  if ((uint64_t)g.verts.size() * sizeof(txl_MlineVertex) > UINT32_MAX / 2 ||
      mda_AllocMemory(0, m, (uint32_t)(g.verts.size() * sizeof(txl_MlineVertex)), &m->vertices) != 0)
    return NoMemory();
  for (size_t i = 0; i < g.verts.size(); i++) {
    const MlVertex &v = g.verts[i];
    txl_MlineVertex &out = m->vertices[i];
    memcpy(out.position, v.v, 3 * sizeof(double));
    memcpy(out.direction, v.v + 3, 3 * sizeof(double));
    memcpy(out.miter, v.v + 6, 3 * sizeof(double));
    out.elements = nullptr;
    if (!v.listed || elements == 0) continue;
    if ((uint64_t)elements * sizeof(txl_MlineElement) > UINT32_MAX / 2 ||
        mda_AllocMemory(0, m, (uint32_t)(elements * sizeof(txl_MlineElement)), &out.elements) != 0)
      return NoMemory();
    size_t n = std::min((size_t)elements, v.elems.size());
    for (size_t k = 0; k < n; k++) {
      const MlElem &e = v.elems[k];
      txl_MlineElement &el = out.elements[k];
      for (int j = 0; j < 2; j++) {
        int64_t got = (int64_t)e.values[j].size();
        int64_t count = Padded(e.given[j], got, 1, 16);
        std::vector<double> vals;
        const double *data = e.values[j].data();
        if (count > got) {
          vals = e.values[j];
          vals.resize((size_t)count, 0.0);
          data = vals.data();
        }
        (j == 0 ? el.param_count : el.fill_count) = (int32_t)count;
        if ((st = dxf__PutArray(m, j == 0 ? (void *)&el.params : (void *)&el.fills, data,
                                (size_t)count * sizeof(double))))
          return st;
      }
    }
  }
  return 0;
}

const dxf_ItemKind kMlineKind = {TXL_RT(TXL_FAM_MLINE, 0), kMline, Count(kMline), MlineGroup,
                                 nullptr, MlineCheck};

/* ---- REGION, BODY, 3DSOLID -------------------------------------------------------- */

const dxf_Field kModeler[] = {
  DXR_FIELD(txl_ModelerRec, version, 70, I, 0, nullptr),
};

struct ModelerState {
  std::vector<std::vector<std::string>> records;
} g_modeler;

int ModelerGroup(dxf_ItemRead *r, int32_t code, MSG_ID *st)
{
  (void)r;
  if (code != 1 && code != 3) return 0;
  char text[DXR_TEXT_MAX + 1];
  *st = 0;
  if (dxf__CopyText(text, sizeof text, DXR_CTX_B)) {
    *st = DXR_POSTED;
    return 1;
  }
  std::vector<std::vector<std::string>> &recs = g_modeler.records;
  try {
    if (code == 1) recs.emplace_back(1, std::string(text));
    else if (!recs.empty()) recs.back().emplace_back(text);
    /* A 3 before the first 1 continues nothing: dropped. */
  } catch (...) {
    *st = NoMemory();
  }
  return 1;
}

MSG_ID ModelerCheck(dxf_ItemRead *r)
{
  txl_ModelerRec *m = (txl_ModelerRec *)r->rec;
  const auto &recs = g_modeler.records;
  m->record_count = (int32_t)recs.size();
  if (recs.empty()) return 0;
  if ((uint64_t)recs.size() * sizeof(txl_ModelerRecord) > UINT32_MAX / 2 ||
      mda_AllocMemory(0, m, (uint32_t)(recs.size() * sizeof(txl_ModelerRecord)), &m->records) != 0) {
    m->record_count = 0;
    return NoMemory();
  }
  for (size_t i = 0; i < recs.size(); i++) {
    txl_ModelerRecord &out = m->records[i];
    out.line_count = (int32_t)recs[i].size();
    if ((uint64_t)recs[i].size() * sizeof(char *) > UINT32_MAX / 2 ||
        mda_AllocMemory(0, m, (uint32_t)(recs[i].size() * sizeof(char *)), &out.lines) != 0)
      return NoMemory();
    for (size_t k = 0; k < recs[i].size(); k++)
      if (mda_StrDup(0, m, recs[i][k].c_str(), &out.lines[k]) != 0) return NoMemory();
  }
  return 0;
}

const dxf_ItemKind kRegionKind = {TXL_RT(TXL_FAM_REGION, 0), kModeler, Count(kModeler),
                                  ModelerGroup, nullptr, ModelerCheck};
const dxf_ItemKind kBodyKind = {TXL_RT(TXL_FAM_BODY, 0), kModeler, Count(kModeler), ModelerGroup,
                                nullptr, ModelerCheck};
const dxf_ItemKind k3dSolidKind = {TXL_RT(TXL_FAM_3DSOLID, 0), kModeler, Count(kModeler),
                                   ModelerGroup, nullptr, ModelerCheck};

MSG_ID ReadModeler(const dxf_ItemKind *k, MDA_PTR *out)
{
  g_modeler.records.clear();
  MSG_ID st = dxf__ReadItem(k, out);
  std::vector<std::vector<std::string>>().swap(g_modeler.records);
  return st;
}

#undef R
#undef I

/* ---- VIEWPORT ----------------------------------------------------------------------- */

/* Seen bits of its own groups. */
enum { VP_10 = 1, VP_20 = 2, VP_30 = 4, VP_40 = 8, VP_41 = 16, VP_69 = 32, VP_68 = 64 };

MSG_ID ViewportGroups(txl_ViewportRec *v, uint32_t *mask, uint32_t *hmask, uint32_t *seen,
                      int *n10, int *n20, int *n30, int *n40, int *n70)
{
  txl_EntityPrefix *e = &v->p;
  double *reals[14] = {&v->twist, &v->view_height, &v->view_centre[0], &v->view_centre[1],
                       &v->lens, &v->front_clip, &v->back_clip, &v->snap_angle,
                       &v->snap_base[0], &v->snap_base[1], &v->snap_spacing[0],
                       &v->snap_spacing[1], &v->grid_spacing[0], &v->grid_spacing[1]};
  int32_t *ints[10] = {&v->data_version, &v->view_mode, &v->circle_zoom, &v->fast_zoom,
                       &v->ucs_icon, &v->snap, &v->grid, &v->snap_style, &v->snap_isopair,
                       &v->hidden_in_plot};
  for (;;) {
    int32_t code;
    MSG_ID st = 0;
    if (dxf__ReadCode(&code)) return DXR_POSTED;
    switch (code) {
    case 0: return dxf__PushBackGroup() ? DXR_POSTED : 0;
    /* The view travels in the extended data, read here into fields. */
    case 100: st = dxf__SubclassMarker(); break;
    case 90: case 999: case 1000: case 1001: case 1002: st = dxf__SkipValue(); break;
    case 10: st = dxf__ReadReal(&v->centre[0]), *seen |= VP_10; break;
    case 20: st = dxf__ReadReal(&v->centre[1]), *seen |= VP_20; break;
    case 30: st = dxf__ReadReal(&v->centre[2]), *seen |= VP_30; break;
    case 40: st = dxf__ReadReal(&v->width), *seen |= VP_40; break;
    case 41: st = dxf__ReadReal(&v->height), *seen |= VP_41; break;
    case 69: st = dxf__ReadInt(&v->id), *seen |= VP_69; break;
    case 68: st = dxf__ReadInt(&v->status), *seen |= VP_68; break;
    case 1010: case 1020: case 1030: {
      int *n = code == 1010 ? n10 : code == 1020 ? n20 : n30;
      int axis = (code - 1010) / 10;
      if (*n >= 2) {
        if (dxf_In.warnings) dxf__ReadError(DXR_CTX_E, DXR_TOO_MANY_XDATA, code, dxf_In.line, 2);
        else dxf__Note(&dxf_In.passed, code, dxf_In.line);
        st = dxf__SkipValue();
        break;
      }
      st = dxf__ReadReal(*n == 0 ? &v->target[axis] : &v->direction[axis]);
      ++*n;
      break;
    }
    case 1040:
      if (*n40 >= 14) {
        if (dxf_In.warnings) dxf__ReadError(DXR_CTX_E, DXR_TOO_MANY_XDATA, code, dxf_In.line, 14);
        else dxf__Note(&dxf_In.passed, code, dxf_In.line);
        st = dxf__SkipValue();
        break;
      }
      st = dxf__ReadReal(reals[(*n40)++]);
      break;
    case 1070:
      if (*n70 >= 10) {
        if (dxf_In.warnings) dxf__ReadError(DXR_CTX_E, DXR_TOO_MANY_XDATA, code, dxf_In.line, 10);
        else dxf__Note(&dxf_In.passed, code, dxf_In.line);
        st = dxf__SkipValue();
        break;
      }
      st = dxf__ReadInt(ints[(*n70)++]);
      break;
    case 1003:
      /* A list that cannot grow ends the entity: no name goes nowhere. */
      if ((st = dxf__GrowArray(v, &v->frozen, (uint32_t)v->frozen_count, TXL_NAME_LEN))) return st;
      st = dxf__CopyText(v->frozen[v->frozen_count], TXL_NAME_LEN, DXR_CTX_E);
      if (!st) v->frozen_count++;
      break;
    default:
      if (dxf__CommonGroup(code, e, mask, hmask, &st)) break;
      st = dxf__OtherGroup(code);
      break;
    }
    if (st) return DXR_POSTED;
  }
}

}  // namespace

MSG_ID dxf__ReadSpline(MDA_PTR *out)
{
  g_spline = SplineState();
  MSG_ID st = dxf__ReadItem(&kSplineKind, out);
  g_spline = SplineState();
  return st;
}

MSG_ID dxf__ReadMline(MDA_PTR *out)
{
  g_mline = MlineState();
  MSG_ID st = dxf__ReadItem(&kMlineKind, out);
  g_mline = MlineState();
  return st;
}

MSG_ID dxf__ReadRegion(MDA_PTR *out) { return ReadModeler(&kRegionKind, out); }
MSG_ID dxf__ReadBody(MDA_PTR *out) { return ReadModeler(&kBodyKind, out); }
MSG_ID dxf__Read3dSolid(MDA_PTR *out) { return ReadModeler(&k3dSolidKind, out); }

MSG_ID dxf__ReadViewport(MDA_PTR *out)
{
  void *rec;
  MSG_ID st = dxf__NewItem(TXL_RT(TXL_FAM_VIEWPORT, 0), DXR_CTX_E, &rec);
  if (st) return st;
  txl_ViewportRec *v = (txl_ViewportRec *)rec;
  dxf__ClearExtendedData(&v->p.xdata);
  v->frozen_count = 0;
  uint32_t mask = 0, hmask = 0, seen = 0;
  int n10 = 0, n20 = 0, n30 = 0, n40 = 0, n70 = 0;
  if ((st = ViewportGroups(v, &mask, &hmask, &seen, &n10, &n20, &n30, &n40, &n70)) ||
      (st = dxf__ShrinkArray(v, &v->frozen, (uint32_t)v->frozen_count, TXL_NAME_LEN))) {
    dxf__DropItem(v);
    return st;
  }
  if (!(seen & VP_30)) v->centre[2] = 0.0;
  if (!(seen & VP_10)) dxf__MissingReal(DXR_CTX_E, "centre x", 10, 0.0);
  if (!(seen & VP_20)) dxf__MissingReal(DXR_CTX_E, "centre y", 20, 0.0);
  if (!(seen & VP_40)) dxf__MissingReal(DXR_CTX_E, "width", 40, 0.0);
  if (!(seen & VP_41)) dxf__MissingReal(DXR_CTX_E, "height", 41, 0.0);
  if (!(seen & VP_69)) dxf__MissingInt(DXR_CTX_E, "viewport id", 69, 0);
  if (!(seen & VP_68)) dxf__MissingInt(DXR_CTX_E, "status", 68, 0);
  static const char *const kPoint[6] = {"view target x", "view direction x", "view target y",
                                        "view direction y", "view target z", "view direction z"};
  int got[3] = {n10, n20, n30};
  for (int k = 0; k < 6; k++)
    if (got[k / 2] <= k % 2) dxf__MissingReal(DXR_CTX_E, kPoint[k], 1010 + 10 * (k / 2), 0.0);
  for (int k = n40; k < 14; k++) dxf__MissingReal(DXR_CTX_E, "view real", 1040, 0.0);
  for (int k = n70; k < 10; k++) dxf__MissingInt(DXR_CTX_E, "view integer", 1070, k == 0 ? 16 : 0);
  /* The fields not read keep the zero the record was made with, but the
  ** first view integer, the extended data's version. */
  if (n70 == 0) v->data_version = 16;
  return dxf__FinishEntity(&v->p, mask, hmask, out);
}
