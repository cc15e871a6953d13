/*
** txli_polyline.cpp -- POLYLINE entities: dots, the closing of closed
** polylines, multilines through the vertices, and line and arc segments
** with their widths and bulges made through the LINE and ARC handlers.
*/
#include <cmath>
#include <cstring>
#include <vector>

#include "input/txli_int.h"
#include "toolkit/mda/mda_mblock.h"
#include "translator/txl.h"
#include "translator/txl_options.h"

/* What the steps read of one VERTEX. */
struct txli__Vertex {
  MDA_PTR ptr;
  double x, y, z;
  double start_width, end_width, bulge;
  int32_t flags;
};

static void txli__PolylineMdaFailure(MDA_PTR ptr, MSG_ID st, MSG_LEVEL level)
{
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, level, "Polyline", (int)ptr);
  txli_IssueEntityStop("Polyline", ptr, st);
}

/* The vertices of the list, in order; status -1 after a lock failure
** (reported). */
static void txli__ReadVertices(const txl_PolylineRec *pl, std::vector<txli__Vertex> &out,
                               MSG_ID *status)
{
  *status = 0;
  out.clear();
  const int32_t n = pl->vertices ? std::max<int32_t>(pl->vertex_count, 0) : 0;
  out.reserve((size_t)n);
  for (int32_t i = 0; i < n; i++) {
    void *data = nullptr;
    MSG_ID st = mda_LockEntity(0, pl->vertices[i], &data);
    if (st) {
      txli__PolylineMdaFailure(pl->vertices[i], st, MSG_FATAL);
      *status = -1;
      return;
    }
    const txl_VertexRec *v = (const txl_VertexRec *)data;
    out.push_back({pl->vertices[i], v->location[0], v->location[1], v->location[2],
                   v->start_width, v->end_width, v->bulge, v->flags});
    mda_UnlockEntity(0, pl->vertices[i]);
  }
}

static bool txli__SameXY(const txli__Vertex &a, const txli__Vertex &b)
{
  return fabs(a.x - b.x) <= TXLI_TOL && fabs(a.y - b.y) <= TXLI_TOL;
}

/* ---- Dot ------------------------------------------------------------------------------------- */

static void txli__Dot(MDA_PTR record, int32_t space, const txl_PolylineRec *pl,
                      const std::vector<txli__Vertex> &v, int flip, int32_t show,
                      int32_t *element, MSG_ID *status)
{
  *status = 0;
  const size_t n = v.size();
  if (n < 2) return;
  /* A closed polyline of two vertices ends at its start. */
  const bool two_closed = n == 2 && pl->closed;
  const txli__Vertex &first = v[0], &second = v[1], &last = v[n - 1];
  if (!two_closed && (n < 3 || !txli__SameXY(first, last))) return;
  const double b = first.bulge;
  if ((b != 1.0 && b != -1.0) || second.bulge != b || last.bulge != b) return;
  const double dx = first.x - second.x;
  if (fabs(first.y - second.y) > TXLI_TOL || !(dx > 0.0)) return;

  const double w = pl->start_width > 0.0 ? pl->start_width : 0.0;
  double cx = (first.x + second.x) / 2.0, cy = first.y;
  if (flip) cx = 0.0 - cx;
  double radius = dx / 2.0 + w / 2.0;
  if (txli_Placement.transform == 1) radius *= fabs((double)txli_Placement.scale_x);
  txli_ElementAttributes attr;
  txli__EntityAttributes(&pl->p.eh, 0, &attr);
  int32_t buf[ZV_MAX_ELEMENT_WORDS];
  float x = 0, y = 0, r = 0;
  if (txli__StartBuffer(buf, TXLI_FIXED_WORDS, &attr) || txli__Place(cx, cy, 1, 1, &x, &y) ||
      txli_SingleReal(radius, &r)) {
    txli_RejectReal(record, TXL_RT(TXL_FAM_POLYLINE, 0), radius);
    *status = TXLI_DONE_DOT;
    return;
  }
  txli__PutReal(buf, 14, x);
  txli__PutReal(buf, 15, y);
  txli__PutReal(buf, 16, r);
  buf[16] = w > 0.0 ? 1 : 0;
  txli_AddElement(space, 1200, buf, element, 18, txli__ElementShow(show), record, status);
  if (*status == 0) *status = TXLI_DONE_DOT;
}

void txli_PolylineAsDot(MDA_PTR record, int32_t space, const txl_PolylineRec *pline,
                        int32_t *element, MSG_ID *status)
{
  std::vector<txli__Vertex> v;
  txli__ReadVertices(pline, v, status);
  if (*status) return;
  int32_t show = TXLI_SHOWN;
  txli_EntityShowState(&pline->p.eh, &show, status);
  txli__Dot(record, space, pline, v, 0, show, element, status);
}

/* ---- Closing -------------------------------------------------------------------------------- */

/* Frame control points out of a closed polyline's list, and its first
** vertex again at the end unless the list ends on that very point: the
** store knows a closed chain by its last point being its first.  A last
** vertex that only lies near the first stays (the drawing has it) and
** the first follows it, which the multiline keeps as its closing point. */
static void txli__Close(const txl_PolylineRec *pl, std::vector<txli__Vertex> &v)
{
  if (!pl->closed) return;
  std::vector<txli__Vertex> kept;
  kept.reserve(v.size() + 1);
  for (const txli__Vertex &x : v)
    if (!(x.flags & 16)) kept.push_back(x);
  if (kept.size() >= 2 && (kept.front().x != kept.back().x || kept.front().y != kept.back().y))
    kept.push_back(kept.front());
  v.swap(kept);
}

void txli_ClosePolyline(MDA_PTR record, txl_PolylineRec *pline, MSG_ID *status)
{
  std::vector<txli__Vertex> v;
  txli__ReadVertices(pline, v, status);
  if (*status || !pline->closed) return;
  const size_t before = v.size();
  txli__Close(pline, v);
  if (v.size() == before && before == (size_t)pline->vertex_count) {
    bool same = true;
    for (size_t i = 0; i < v.size() && same; i++) same = v[i].ptr == pline->vertices[i];
    if (same) return;
  }
  MDA_PTR *list = nullptr;
  MSG_ID st = mda_AllocMemory(0, pline, (uint32_t)(std::max<size_t>(v.size(), 1) * sizeof(MDA_PTR)),
                              &list);
  if (st) {
    txli__PolylineMdaFailure(record, st, MSG_ERROR);
    *status = -1;
    return;
  }
  for (size_t i = 0; i < v.size(); i++) list[i] = v[i].ptr;
  pline->vertices = list;
  pline->vertex_count = (int32_t)v.size();
  mda_MarkModified(0, record);
}

/* ---- The choice of form -------------------------------------------------------------------- */

static int32_t txli__NeedsSegments(const txl_PolylineRec *pl, const std::vector<txli__Vertex> &v)
{
  for (const txli__Vertex &x : v) {
    if (x.bulge != 0.0) return 1;
    if (x.start_width > 0.0 && fabs(x.start_width - pl->start_width) > TXLI_TOL) return 1;
    if (x.end_width > 0.0 && fabs(x.end_width - pl->end_width) > TXLI_TOL) return 1;
  }
  return 0;
}

void txli_PolylineNeedsSegments(MDA_PTR record, int32_t count, double start_width,
                                double end_width, int32_t *flag, MSG_ID *status)
{
  *flag = 0;
  void *data = nullptr;
  *status = mda_LockEntity(0, record, &data);
  if (*status) {
    txli__PolylineMdaFailure(record, *status, MSG_FATAL);
    *status = -1;
    return;
  }
  txl_PolylineRec pl = *(const txl_PolylineRec *)data;
  pl.start_width = start_width;
  pl.end_width = end_width;
  pl.vertex_count = std::min(count, pl.vertex_count);
  std::vector<txli__Vertex> v;
  txli__ReadVertices(&pl, v, status);
  mda_UnlockEntity(0, record);
  if (*status == 0) *flag = txli__NeedsSegments(&pl, v);
}

/* ---- What draws nothing ----------------------------------------------------------------------- */

/* A polyline that draws nothing is named by what a drafter can find (the
** drawing file, the POLYLINE's line in a DXF file, its handle) and
** counted for the drawing's summary. */
static void txli__DrawsNothing(MDA_PTR record, const txl_PolylineRec *pl, const char *what,
                               const char *counted)
{
  char why[TXLI_PATH_MAX + 160];
  if (pl->p.start_line > 0)
    snprintf(why, sizeof why, "%s (drawing file %s, the POLYLINE at line %u).", what, txli_D.path,
             (unsigned)pl->p.start_line);
  else
    snprintf(why, sizeof why, "%s (drawing file %s).", what, txli_D.path);
  msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_TRANSLATED_AT, MSG_WARNING, "Polyline", why,
                 pl->p.handle[0] ? pl->p.handle : "none");
  txli_CountDropped(record, "Polyline", counted);
}

static void txli__TooFewVertices(MDA_PTR record, const txl_PolylineRec *pl)
{
  txli__DrawsNothing(record, pl, "the polyline has fewer than two vertices",
                     "they have fewer than two vertices");
}

/* Vertices that all stand on one point (points 2 or more), or fewer than
** two left once frame control points (and, of a spline-fit polyline,
** every vertex the curve does not pass through) are put aside. */
static void txli__NothingBetween(MDA_PTR record, const txl_PolylineRec *pl, size_t points)
{
  if (points >= 2)
    txli__DrawsNothing(record, pl, "the polyline's vertices coincide", "their vertices coincide");
  else
    txli__DrawsNothing(record, pl,
                       "the polyline has fewer than two vertices that are not frame control points",
                       "they have fewer than two vertices that are not frame control points");
}

/* ---- Multilines ----------------------------------------------------------------------------- */

/* The vertices of a 2-D polyline are given in its own coordinates at its
** elevation (group 30 of the POLYLINE: their own z is not theirs), those
** of a 3-D one in the world's (a plain system). */
static void txli__Multiline(MDA_PTR record, const txl_PolylineRec *pl, txl_RecordType type,
                            const std::vector<txli__Vertex> &v, const txli__Ocs &ocs, int apply,
                            int32_t show, int32_t space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  txli_ElementAttributes attr;
  MSG_ID st = 0;
  txli_InitElementAttributes(&attr, &st);
  txli_ResolveLineType(pl->p.eh.ltype, pl->p.eh.layer, &attr.ltype_code);
  txli_ResolveColour(pl->p.eh.colour, pl->p.eh.layer, &attr.colour);
  if (txli_Placement.width_mode == 1)
    txli_ApplyPolylineWidth(txli_Placement.start_width, txli_Placement.end_width, &attr, &st);
  else
    txli_ApplyPolylineWidth(pl->start_width, pl->end_width, &attr, &st);
  if (v.size() < 2) return;
  const bool spline_fit = ((uint32_t)type >> 16) == TXL_FAM_PLINE_SPLINE;
  std::vector<txli__Point> pts;
  pts.reserve(v.size());
  for (const txli__Vertex &x : v) {
    if (x.flags & 16) continue;
    if (spline_fit && x.flags != 2 && x.flags != 8) continue;
    txli__Point p;
    const double at[3] = {x.x, x.y, pl->elev_point[2]};
    double plan[2];
    txli__OcsPoint(ocs, at, plan);
    if (txli__Place(plan[0], plan[1], 1, apply, &p.x, &p.y)) {
      txli_RejectReal(record, type, txli__Misfit(x.x, x.y));
      return;
    }
    pts.push_back(p);
  }
  if (!txli__AddMultilines(pts, &attr, txli__ElementShow(show), record, space, element, status))
    txli__NothingBetween(record, pl, pts.size());
}

void txli_PolylineAsMultiline(MDA_PTR record, int32_t space, int32_t *element,
                              int32_t apply_placement, MSG_ID *status)
{
  void *data = nullptr;
  *status = mda_LockEntity(0, record, &data);
  if (*status) {
    txli__PolylineMdaFailure(record, *status, MSG_FATAL);
    *status = -1;
    return;
  }
  const txl_PolylineRec *pl = (const txl_PolylineRec *)data;
  std::vector<txli__Vertex> v;
  txli__ReadVertices(pl, v, status);
  int32_t show = TXLI_SHOWN;
  MSG_ID st = 0;
  txli_EntityShowState(&pl->p.eh, &show, &st);
  int family = 0, member = 0;
  mda_GetPtrType(record, &family, &member);
  if (*status == 0)
    txli__Multiline(record, pl, TXL_RT(family, member), v, txli__OcsOf(txli__WorldZ), apply_placement,
                    show, space, element, status);
  mda_UnlockEntity(0, record);
}

/* ---- Segments ---------------------------------------------------------------------------------- */

/* A scratch record of the drawing database, outside every list, handed
** to a handler and deleted; status 1 after a failure (reported once). */
template <typename Fill>
static void txli__Scratch(txl_RecordType type, const txl_EntityHeader *common, Fill fill,
                          txli_EntityHandler handler, int32_t space, int32_t *element,
                          MSG_ID *status, bool own_extrusion = false)
{
  *status = 0;
  void *data = nullptr;
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = mda_NewRecord(0, txli_D.db_model, type, &data);
  if (st == 0) {
    txl_EntityPrefix *p = (txl_EntityPrefix *)data;
    p->eh = *common;
    /* The polyline's vertices are turned already, but for an arc of a
    ** tilted one, which the ARC handler shows as the plan does. */
    if (!own_extrusion) {
      p->eh.extrusion[0] = 0.0;
      p->eh.extrusion[1] = 0.0;
      p->eh.extrusion[2] = 1.0;
    }
    fill(data);
    st = mda_CreatePointer(0, data, &ptr);
    if (st) mda_FreeMemory(0, data);
  }
  if (st) {
    msg_IssuePrint(MSG_F_NOFLUSH, TXLI_MDA_ERROR, MSG_FATAL, "Polyline", 0);
    txli_IssueEntityStop("Polyline", MDA_NULL_PTR, st);
    *status = 1;
    return;
  }
  int32_t sp = space;
  handler(ptr, &sp, element, status);
  st = mda_DeleteEntity(0, ptr);
  if (st) {
    txli_IssueEntityStop("Polyline", ptr, st);
    *status = 1;
  }
}

void txli_SegmentAsLine(const double start[3], const double end[3],
                        const txl_EntityHeader *common, int32_t space, int32_t *element,
                        MSG_ID *status)
{
  txli__Scratch(
      TXL_RT(TXL_FAM_LINE, 0), common,
      [&](void *d) {
        txl_LineRec *r = (txl_LineRec *)d;
        memcpy(r->start, start, sizeof r->start);
        memcpy(r->end, end, sizeof r->end);
      },
      txli_HandleLine, space, element, status);
}

static void txli__ScratchArc(const double centre[3], double start, double end, double radius,
                             const txl_EntityHeader *common, bool own_extrusion, int32_t space,
                             int32_t *element, MSG_ID *status)
{
  txli__Scratch(
      TXL_RT(TXL_FAM_ARC, 0), common,
      [&](void *d) {
        txl_ArcRec *r = (txl_ArcRec *)d;
        memcpy(r->centre, centre, sizeof r->centre);
        r->radius = radius;
        r->start_angle = start;
        r->end_angle = end;
      },
      txli_HandleArc, space, element, status, own_extrusion);
}

void txli_SegmentAsArc(const double centre[3], double start, double end, double radius,
                       const txl_EntityHeader *common, int32_t space, int32_t *element,
                       MSG_ID *status)
{
  txli__ScratchArc(centre, start, end, radius, common, false, space, element, status);
}

/* Under (0, 0, -1) the vertices are flipped and each bulge turns the
** other way; the segments of a tilted polyline are made in its own
** coordinates, the lines placed where the plan puts their ends and the
** arcs handed on with the polyline's extrusion. */
static void txli__Segments(MDA_PTR record, const txl_PolylineRec *pl,
                           const std::vector<txli__Vertex> &v, const txli__Ocs &ocs,
                           int32_t space, int32_t *element, MSG_ID *status)
{
  const int flip = ocs.kind == TXLI_OCS_MIRROR;
  const bool tilted = ocs.kind == TXLI_OCS_TILTED;
  const double elevation = pl->elev_point[2];
  *status = 0;
  bool drawn = false;
  const txli_PlacementContext saved = txli_Placement;
  txli_Placement.width_mode = 1;
  for (size_t i = 1; i < v.size() && *status == 0 && !txli_D.model_full; i++) {
    const txli__Vertex &prev = v[i - 1], &cur = v[i];
    if (prev.start_width > 0.0) {
      txli_Placement.start_width = prev.start_width;
      txli_Placement.end_width = prev.end_width;
    } else {
      txli_Placement.start_width = pl->start_width;
      txli_Placement.end_width = pl->end_width;
    }
    double p1[3] = {flip ? 0.0 - prev.x : prev.x, prev.y, tilted ? elevation : prev.z};
    double p2[3] = {flip ? 0.0 - cur.x : cur.x, cur.y, tilted ? elevation : cur.z};
    double b = flip ? -prev.bulge : prev.bulge;
    if (txli__SameXY(prev, cur)) continue;
    drawn = true;
    if (fabs(b) <= TXLI_TOL) {
      if (tilted) {
        double a[2], z[2];
        txli__OcsPoint(ocs, p1, a);
        txli__OcsPoint(ocs, p2, z);
        const double q1[3] = {a[0], a[1], 0.0}, q2[3] = {z[0], z[1], 0.0};
        txli_SegmentAsLine(q1, q2, &pl->p.eh, space, element, status);
      } else {
        txli_SegmentAsLine(p1, p2, &pl->p.eh, space, element, status);
      }
      continue;
    }
    /* A negative bulge is the positive one of the reversed segment. */
    if (b < 0.0) {
      std::swap(p1, p2);
      b = -b;
    }
    const double k = (1.0 / b - b) / 2.0;
    const double dx = p2[0] - p1[0], dy = p2[1] - p1[1];
    const double c[3] = {(p1[0] + p2[0]) / 2.0 - dy * k / 2.0, (p1[1] + p2[1]) / 2.0 + dx * k / 2.0,
                         p1[2]};
    const double r = std::hypot(p1[0] - c[0], p1[1] - c[1]);
    if (!(r > TXLI_TOL) || !std::isfinite(r)) continue;
    double d1 = 0, r1 = 0, d2 = 0, r2 = 0;
    txl_LineAngle(c, p1, &d1, &r1, 1e-5);
    txl_LineAngle(c, p2, &d2, &r2, 1e-5);
    txli__ScratchArc(c, d1, d2, r, &pl->p.eh, tilted, space, element, status);
  }
  txli_Placement.width_mode = saved.width_mode;
  txli_Placement.start_width = saved.start_width;
  txli_Placement.end_width = saved.end_width;
  if (!drawn && *status == 0 && !txli_D.model_full) txli__NothingBetween(record, pl, v.size());
}

void txli_PolylineAsSegments(MDA_PTR record, int32_t space, int32_t *element, MSG_ID *status)
{
  void *data = nullptr;
  *status = mda_LockEntity(0, record, &data);
  if (*status) {
    txli__PolylineMdaFailure(record, *status, MSG_FATAL);
    *status = -1;
    return;
  }
  txl_PolylineRec pl = *(const txl_PolylineRec *)data;
  std::vector<txli__Vertex> v;
  txli__ReadVertices(&pl, v, status);
  mda_UnlockEntity(0, record);
  if (*status == 0) txli__Segments(record, &pl, v, txli__OcsOf(txli__WorldZ), space, element, status);
}

/* ---- The handler --------------------------------------------------------------------------------- */

void txli_HandlePolyline(MDA_PTR record, int32_t *space, int32_t *element, MSG_ID *status)
{
  *status = 0;
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(0, record, &data);
  if (st) {
    txli__PolylineMdaFailure(record, st, MSG_FATAL);
    *status = -1;
    return;
  }
  txl_PolylineRec *pl = (txl_PolylineRec *)data;
  int32_t show = TXLI_SHOWN;
  txli_EntityShowState(&pl->p.eh, &show, &st);
  if (show == TXLI_FROZEN && txli__Is(txl_Options.frozenlayers, "NO")) {
    mda_UnlockEntity(0, record);
    return;
  }
  const int32_t saved_show = txli_CompoundShow;
  txli_CompoundShow = show;
  int family = 0, member = 0;
  mda_GetPtrType(record, &family, &member);
  const txl_RecordType type = TXL_RT(family, member);
  /* A 2-D polyline's vertices are given in its own coordinates; a 3-D
  ** polyline's (and a mesh's) are world points. */
  const bool own = family == TXL_FAM_POLYLINE || family == TXL_FAM_PLINE_FIT ||
                   family == TXL_FAM_PLINE_SPLINE;
  const txli__Ocs ocs = txli__OcsOf(own ? pl->p.eh.extrusion : txli__WorldZ);
  const int flip = ocs.kind == TXLI_OCS_MIRROR;
  /* The flip is made on what the handler reads and undone before the
  ** unlock: a block's polyline is met again for every insert. */
  const double filed_elevation_x = pl->elev_point[0];
  if (flip) pl->elev_point[0] = 0.0 - pl->elev_point[0];

  std::vector<txli__Vertex> v;
  txli__ReadVertices(pl, v, status);
  if (*status == 0 && v.size() < 2) {
    txli__TooFewVertices(record, pl);
  } else if (*status == 0) {
    /* A tilted dot is an ellipse: its halves go as arcs. */
    if (ocs.kind != TXLI_OCS_TILTED) txli__Dot(record, *space, pl, v, flip, show, element, status);
    if (*status == TXLI_DONE_DOT) {
      *status = 0;
    } else if (*status == 0) {
      txli__Close(pl, v);
      if (family >= TXL_FAM_PLINE_3DSPLINE && family <= TXL_FAM_PLINE_BMESH) {
        /* Named by the drawing's own handle, which a drafter can find. */
        msg_IssuePrint(MSG_F_NOFLUSH, TXLI_NOT_TRANSLATED_AT, MSG_WARNING, "Polyline",
                       "mesh option is not supported.", pl->p.handle[0] ? pl->p.handle : "none");
      } else if (v.size() < 2) {
        txli__TooFewVertices(record, pl);
      } else if ((txl_Options.polyline && strncmp(txl_Options.polyline, "YES", 3) == 0) ||
                 txli__NeedsSegments(pl, v)) {
        txli__Segments(record, pl, v, ocs, *space, element, status);
      } else {
        txli__Multiline(record, pl, type, v, ocs, 1, show, *space, element, status);
      }
    }
  }
  txli_CompoundShow = saved_show;
  pl->elev_point[0] = filed_elevation_x;
  st = mda_UnlockEntity(0, record);
  if (st) {
    txli__PolylineMdaFailure(record, st, MSG_FATAL);
    *status = -1;
  }
}
