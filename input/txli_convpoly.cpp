/*
** txli_convpoly.cpp -- the polyline converters of the curve conversion:
** a 2-D polyline as straight runs and bulge arcs (joined into a composite
** curve), a 3-D polyline as a point polyline, a spline-fit polyline as a
** uniform B-spline over its frame points; and the vertex copy that these
** and the mesh converters share.
*/
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "geometry/gdx.h"
#include "input/txli_convvert.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

static constexpr double kTwoPi = 2.0 * std::numbers::pi;

/* ---- Shared by the polyline and mesh converters ------------------------------------- */

MSG_ID txli__TooFewVertices(void) { return msg_Issue(MSG_F_NOW, TXLI_TOO_FEW_VERTICES, MSG_ERROR); }

MSG_ID txli__NoWorkArray(void) { return msg_Issue(MSG_F_NOW, TXLI_NO_WORK_ARRAY, MSG_ERROR); }

MSG_ID txli__AllocBlock(size_t count, size_t size, void *holder)
{
  *(void **)holder = nullptr;
  if (size && count > (size_t)UINT32_MAX / size) return txli__NoWorkArray();
  /* A block of nothing still gets a byte, so that every array the
  ** constructors take over is a real block. */
  const size_t bytes = count * size > 0 ? count * size : 1;
  return mda_AllocMemory(0, nullptr, (uint32_t)bytes, holder);
}

MSG_ID txli__FreeBlock(void *block, int line)
{
  if (block && mda_FreeMemory(0, block))
    return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, "txli_convpoly.cpp", line);
  return 0;
}

MSG_ID txli__DropEntity(MDA_PTR entity, int line)
{
  if (entity != MDA_NULL_PTR && gdx_DeleteEntity(0, entity))
    return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, "txli_convpoly.cpp", line);
  return 0;
}

void txli__UniformKnots(int n, int p, int periodic, double *knots)
{
  const int count = n + p + 1;
  for (int i = 0; i < count; i++) {
    if (periodic) knots[i] = i - p;
    else if (i <= p) knots[i] = 0.0;
    else if (i >= n) knots[i] = n - p;
    else knots[i] = i - p;
  }
}

void txli__FreePolyline(txli__PolyData *pd)
{
  free(pd->v);
  pd->v = nullptr;
  pd->count = 0;
}

/* One vertex copied; a pointer that is no VERTEX record is refused before
** its record is read as one. */
static MSG_ID txli__ReadVertex(MDA_PTR ptr, txli__PolyVertex *out)
{
  int family = 0, member = 0;
  if (ptr == MDA_NULL_PTR || mda_GetPtrType(ptr, &family, &member) || family != TXL_FAM_VERTEX)
    return txli__TooFewVertices();
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(0, ptr, &data);
  if (st) return st;
  const txl_VertexRec *v = (const txl_VertexRec *)data;
  memcpy(out->point, v->location, sizeof out->point);
  out->bulge = v->bulge;
  out->flags = v->flags;
  memcpy(out->face, v->face, sizeof out->face);
  if (mda_UnlockEntity(0, ptr))
    return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, "txli_convpoly.cpp", __LINE__);
  return 0;
}

MSG_ID txli__ReadPolyline(MDA_PTR record, txli__PolyData *pd)
{
  memset(pd, 0, sizeof *pd);
  void *data = nullptr;
  MSG_ID st = mda_LockEntity(0, record, &data);
  if (st) return st;
  const txl_PolylineRec *pl = (const txl_PolylineRec *)data;
  pd->owner = pl->p.rh.owner;
  pd->closed = pl->closed;
  pd->closed_n = pl->closed_n;
  pd->m_count = pl->m_count;
  pd->n_count = pl->n_count;
  pd->fit = pl->curve_order;
  memcpy(pd->extrusion, pl->p.eh.extrusion, sizeof pd->extrusion);
  const int32_t count = pl->vertex_count;
  uint32_t held = 0;
  if (count < 0 ||
      (count > 0 && (!pl->vertices || mda_GetMemorySize(MDA_MEMSIZE_PLAIN, pl->vertices, &held) ||
                     held / sizeof(MDA_PTR) < (uint32_t)count)))
    st = txli__TooFewVertices();
  if (!st && count > 0) {
    pd->v = (txli__PolyVertex *)malloc((size_t)count * sizeof(txli__PolyVertex));
    if (!pd->v) st = txli__NoWorkArray();
  }
  for (int32_t i = 0; !st && i < count; i++) st = txli__ReadVertex(pl->vertices[i], &pd->v[i]);
  if (mda_UnlockEntity(0, record) && !st)
    st = msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, "txli_convpoly.cpp", __LINE__);
  if (st) txli__FreePolyline(pd);
  else pd->count = count;
  return st;
}

/* ---- 2-D polylines ----------------------------------------------------------------- */

void txli__BulgeCenter(double bulge, const double p1[3], const double p2[3], double centre[3])
{
  const double f = (1.0 / bulge - bulge) / 2.0;
  centre[0] = (p1[0] + p2[0] - (p2[1] - p1[1]) * f) / 2.0;
  centre[1] = (p1[1] + p2[1] + (p2[0] - p1[0]) * f) / 2.0;
  centre[2] = p1[2];
}

/* The direction of p seen from c, in [0, 2 pi). */
static double txli__Direction(const double c[3], const double p[2])
{
  double a = std::atan2(p[1] - c[1], p[0] - c[0]);
  if (a < 0.0) a += kTwoPi;
  return a >= kTwoPi ? 0.0 : a;
}

MSG_ID txli__BulgeArc(int flags, const double centre[3], const double start[2], const double end[2],
                      const double ocs[12], MDA_PTR owner, int model, MDA_PTR *out)
{
  const double a0 = txli__Direction(centre, start);
  double a1 = txli__Direction(centre, end);
  if (a1 < a0) a1 += kTwoPi;
  const double r = std::hypot(start[0] - centre[0], start[1] - centre[1]);
  /* The constructor checks the model unless told not to. */
  return gcr_Arc(flags & GCR_NO_CHECK, owner, centre, centre[2], r, a0, a1, ocs, model, out);
}

/* One bulge arc from vertex a to vertex b, running that way. */
static MSG_ID txli__BulgeSegment(int flags, const txli__PolyVertex &a, const txli__PolyVertex &b,
                                 const double ocs[12], MDA_PTR owner, int model, MDA_PTR *out)
{
  double centre[3];
  txli__BulgeCenter(a.bulge, a.point, b.point, centre);
  const bool cw = a.bulge < 0.0;
  MSG_ID st = txli__BulgeArc(flags, centre, cw ? b.point : a.point, cw ? a.point : b.point, ocs,
                             owner, model, out);
  if (st || !cw) return st;
  st = gdx_ReverseCurve(0, *out);
  if (st) {
    txli__DropEntity(*out, __LINE__);
    *out = MDA_NULL_PTR;
  }
  return st;
}

/* The points of vertices first .. last (indices into the collected list,
** modulo the vertex count) through the object coordinate system, as one
** polyline. */
static MSG_ID txli__StraightRun(int flags, const txli__PolyData &pd, int first, int last,
                                const double ocs[12], int model, MDA_PTR *out)
{
  const int n = last - first + 1;
  gdx_point *pts = nullptr;
  MSG_ID st = txli__AllocBlock((size_t)n, sizeof(gdx_point), &pts);
  if (st) return st;
  for (int i = 0; i < n; i++) memcpy(pts[i], pd.v[(first + i) % pd.count].point, sizeof(gdx_point));
  gdx_TransformPoints(0, n, ocs, &pts[0][0], &pts[0][0]);
  return gcr_Polyline(flags & GCR_NO_CHECK, pd.owner, n, pts, model, out);
}

MSG_ID txli__ConvertPolyline2D(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  txli__PolyData pd;
  MSG_ID st = txli__ReadPolyline(record, &pd);
  if (st) return st;
  if (pd.count < 2) {
    txli__FreePolyline(&pd);
    return txli__TooFewVertices();
  }
  double ocs[12];
  txli__OcsMatrix(pd.extrusion, ocs);
  /* Collected vertex k is vertex k mod count: a closed polyline comes
  ** back to its first vertex. */
  const int collected = pd.count + (pd.closed ? 1 : 0);
  auto at = [&](int k) -> const txli__PolyVertex & { return pd.v[k % pd.count]; };
  std::vector<MDA_PTR> segments;
  int cur = 0;
  while (!st && cur < collected - 1) {
    MDA_PTR seg = MDA_NULL_PTR;
    int next = cur + 1;
    if (at(cur).bulge != 0.0) {
      st = txli__BulgeSegment(flags, at(cur), at(next), ocs, pd.owner, model, &seg);
    } else {
      while (next < collected - 1 && at(next).bulge == 0.0) next++;
      st = txli__StraightRun(flags, pd, cur, next, ocs, model, &seg);
    }
    if (!st) segments.push_back(seg);
    cur = next;
  }
  txli__FreePolyline(&pd);
  if (!st && segments.size() == 1) {
    *out = segments[0];
    return 0;
  }
  if (!st) {
    MDA_PTR *curves = nullptr;
    st = txli__AllocBlock(segments.size(), sizeof(MDA_PTR), &curves);
    if (!st) {
      memcpy(curves, segments.data(), segments.size() * sizeof(MDA_PTR));
      const double tol[4] = {MODEL_SPACE_PNT_TOL, ANGLE_TOL, CURVATURE_TOL, DERIVATIVE_TOL};
      st = gcr_CompCurve(flags & GCR_NO_CHECK, pd.owner, tol, (int)segments.size(), curves,
                         nullptr, nullptr, model, out);
    }
  }
  /* The segments made stay only as members of the composite. */
  if (st) {
    for (MDA_PTR seg : segments) {
      MSG_ID cleanup = txli__DropEntity(seg, __LINE__);
      if (cleanup) st = cleanup;
    }
  }
  return st;
}

/* ---- 3-D polylines ----------------------------------------------------------------- */

MSG_ID txli__ConvertPolyline3D(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  txli__PolyData pd;
  MSG_ID st = txli__ReadPolyline(record, &pd);
  if (st) return st;
  const int n = pd.count + (pd.closed && pd.count > 0 ? 1 : 0);
  gdx_point *pts = nullptr;
  /* No vertex: the constructor refuses a polyline without points. */
  if (n > 0) st = txli__AllocBlock((size_t)n, sizeof(gdx_point), &pts);
  if (!st) {
    for (int i = 0; i < n; i++) memcpy(pts[i], pd.v[i % pd.count].point, sizeof(gdx_point));
    st = gcr_Polyline(flags & GCR_NO_CHECK, pd.owner, n, pts, model, out);
  }
  txli__FreePolyline(&pd);
  return st;
}

/* ---- Spline-fit polylines ---------------------------------------------------------- */

/* The library refuses degrees above this; such a degree (or a negative
** one) is handed to the constructor without arrays built for it.  Degree
** 0 gets its arrays and is refused by the constructor as any other. */
std::vector<const double *> txli__FramePoints(const txli__PolyData &pd)
{
  std::vector<const double *> frame;
  for (int i = 0; i < pd.count; i++)
    if (pd.v[i].flags & TXLI_VTX_FRAME) frame.push_back(pd.v[i].point);
  return frame;
}

static constexpr int kMaxDegree = 30;

MSG_ID txli__ConvertSplineFitPolyline(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  txli__PolyData pd;
  MSG_ID st = txli__ReadPolyline(record, &pd);
  if (st) return st;
  const std::vector<const double *> frame = txli__FramePoints(pd);
  const int c = (int)frame.size(), p = pd.fit;
  if (c < 2) {
    txli__FreePolyline(&pd);
    return txli__TooFewVertices();
  }
  if (p < 0 || p > kMaxDegree) {
    txli__FreePolyline(&pd);
    return gcr_NurbCurve(flags & GCR_NO_CHECK, pd.owner, 0, p, c, nullptr, nullptr, nullptr,
                         model, out);
  }
  /* Closed: the first p frame points again behind the last, over periodic
  ** knots, so the curve ends where it starts after c spans.  Open: at
  ** least p + 1 points, the missing ones copies of the last frame point
  ** but one. */
  const int n = pd.closed ? c + p : (c < p + 1 ? p + 1 : c);
  double *knots = nullptr, *ctrl = nullptr;
  st = txli__AllocBlock((size_t)(n + p + 1), sizeof(double), &knots);
  if (!st) st = txli__AllocBlock((size_t)n, 4 * sizeof(double), &ctrl);
  if (st) {
    txli__FreeBlock(knots, __LINE__);
    txli__FreePolyline(&pd);
    return st;
  }
  txli__UniformKnots(n, p, pd.closed, knots);
  auto put = [&](int i, const double *q) {
    memcpy(ctrl + 4 * i, q, 3 * sizeof(double));
    ctrl[4 * i + 3] = 1.0;
  };
  for (int i = 0; i < c; i++) put(i, frame[i]);
  if (pd.closed) {
    for (int i = c; i < n; i++) put(i, frame[(i - c) % c]);
  } else if (c < p + 1) {
    for (int i = c - 1; i <= p - 1; i++) put(i, frame[c - 2]);
    put(p, frame[c - 1]);
  }
  const double bounds[2] = {0.0, (double)(n - p)};
  txli__FreePolyline(&pd);
  return gcr_NurbCurve(flags & GCR_NO_CHECK, pd.owner, 0, p, n, knots, ctrl, bounds, model, out);
}
