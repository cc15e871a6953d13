/*
** txli_convmesh.cpp -- the mesh converters of the curve conversion: a
** polygon mesh as a rectangular point mesh, a polyface mesh as a polygon
** shell, a smoothed or Bezier mesh as a B-spline surface over its frame
** points.  Every count of the file is checked against the vertices the
** polyline holds before an array is sized by it.
*/
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/gdx.h"
#include "input/txli_convvert.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/msg/msg.h"

/* Points of one mesh or control net at most: beyond this a net's array
** cannot be indexed by the library's counts. */
static constexpr int64_t kMaxNetPoints = 0x3FFFFFF;

/* M x N of the polyline, each at least 1 and their product within the
** vertices held; else the polyline is refused. */
static MSG_ID txli__MeshCounts(const txli__PolyData &pd, int64_t available)
{
  const int64_t m = pd.m_count, n = pd.n_count;
  if (m < 1 || n < 1 || m * n > available) return txli__TooFewVertices();
  return 0;
}

/* An array block of rows x cols doubles, independent. */
static MSG_ID txli__AllocNet(int64_t rows, int64_t points, int coords, double ***out)
{
  *out = nullptr;
  if (rows * points > kMaxNetPoints) return txli__NoWorkArray();
  return mda_AllocArray(0, nullptr, (int)sizeof(double), out, 2, (int)rows, (int)(points * coords));
}

static MSG_ID txli__FreeNet(double **net, int line)
{
  if (net && mda_FreeSubMemory(MDA_SUBMEM_ARRAY, nullptr, net))
    return msg_Issue(0, KTV_CLEANUP_ERR, MSG_ERROR, "txli_convmesh.cpp", line);
  return 0;
}

/* ---- Polygon mesh ------------------------------------------------------------------ */

MSG_ID txli__ConvertPolygonMesh(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  txli__PolyData pd;
  MSG_ID st = txli__ReadPolyline(record, &pd);
  if (st) return st;
  st = txli__MeshCounts(pd, pd.count);
  const int m = pd.m_count, n = pd.n_count;
  const int64_t u = (int64_t)m + (pd.closed ? 1 : 0), v = (int64_t)n + (pd.closed_n ? 1 : 0);
  double **rows = nullptr;
  if (!st) st = txli__AllocNet(u, v, 3, &rows);
  /* Row i takes the mesh vertices among list entries N i .. N i + N - 1,
  ** in order; a row that gets fewer than N would leave places unset. */
  for (int i = 0; !st && i < m; i++) {
    int filled = 0;
    for (int j = 0; j < n; j++) {
      const txli__PolyVertex &vx = pd.v[(int64_t)n * i + j];
      if (vx.flags & TXLI_VTX_MESH) memcpy(rows[i] + 3 * filled++, vx.point, 3 * sizeof(double));
    }
    if (filled < n) st = txli__TooFewVertices();
  }
  txli__FreePolyline(&pd);
  if (st) {
    txli__FreeNet(rows, __LINE__);
    return st;
  }
  if (pd.closed) memcpy(rows[m], rows[0], 3 * sizeof(double) * (size_t)n);
  if (pd.closed_n)
    for (int64_t i = 0; i < u; i++) memcpy(rows[i] + 3 * n, rows[i], 3 * sizeof(double));
  return gcr_RectMesh(flags & GCR_NO_CHECK, pd.owner, (int)u, (int)v, (gdx_point **)rows, nullptr,
                      model, out);
}

/* ---- Polyface mesh ----------------------------------------------------------------- */

/* What one face record contributes: each zero index closes the polygon
** gathered so far (even an empty one), a non-zero fourth closes it too.
** visit(k) gets each point index, close() each end of a polygon. */
template <typename Visit, typename Close>
static void txli__WalkFace(const int32_t face[4], Visit visit, Close close)
{
  for (int f = 0; f < 4; f++) {
    if (face[f] == 0) {
      close();
      continue;
    }
    /* A negative index marks an invisible edge; its magnitude is the
    ** point (INT32_MIN included, in 64 bits). */
    const int64_t k = face[f];
    visit((k < 0 ? -k : k) - 1);
    if (f == 3) close();
  }
}

static bool txli__IsFace(const txli__PolyVertex &v)
{
  return (v.flags & TXLI_VTX_PFACE) && !(v.flags & TXLI_VTX_MESH);
}

static bool txli__IsFacePoint(const txli__PolyVertex &v)
{
  return (v.flags & TXLI_VTX_PFACE) && (v.flags & TXLI_VTX_MESH);
}

static MSG_ID txli__FreePolygons(gdx_polygon *polys, int64_t count, int line)
{
  MSG_ID st = 0;
  if (!polys) return 0;
  for (int64_t i = 0; i < count; i++)
    if (MSG_ID s = txli__FreeBlock(polys[i].polygon_pnts, line)) st = s;
  if (MSG_ID s = txli__FreeBlock(polys, line)) st = s;
  return st;
}

MSG_ID txli__ConvertPolyfaceMesh(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  txli__PolyData pd;
  MSG_ID st = txli__ReadPolyline(record, &pd);
  if (st) return st;
  /* Counted first, so every array is made once at its size: points, then
  ** the polygons, each index checked against the points. */
  int64_t num_points = 0, num_polygons = 0;
  for (int i = 0; i < pd.count; i++)
    if (txli__IsFacePoint(pd.v[i])) num_points++;
  bool beyond = false;
  for (int i = 0; i < pd.count; i++)
    if (txli__IsFace(pd.v[i]))
      txli__WalkFace(pd.v[i].face, [&](int64_t k) { beyond |= k >= num_points; },
                     [&] { num_polygons++; });
  if (beyond) st = txli__TooFewVertices();
  else if (num_polygons > INT32_MAX) st = txli__NoWorkArray();
  gdx_point *points = nullptr;
  gdx_pair *parms = nullptr;
  gdx_polygon *polys = nullptr;
  if (!st) st = txli__AllocBlock((size_t)num_points, sizeof(gdx_point), &points);
  if (!st) st = txli__AllocBlock((size_t)num_points, sizeof(gdx_pair), &parms);
  if (!st) st = txli__AllocBlock((size_t)num_polygons, sizeof(gdx_polygon), &polys);
  if (!st) {
    int64_t k = 0;
    for (int i = 0; i < pd.count; i++)
      if (txli__IsFacePoint(pd.v[i])) memcpy(points[k++], pd.v[i].point, sizeof(gdx_point));
  }
  std::vector<int32_t> gathered;
  int64_t made = 0;
  for (int i = 0; !st && i < pd.count; i++) {
    if (!txli__IsFace(pd.v[i])) continue;
    txli__WalkFace(
        pd.v[i].face, [&](int64_t k) { gathered.push_back((int32_t)k); },
        [&] {
          gdx_polygon &poly = polys[made++];
          poly.num_polygon_pnts = (int32_t)gathered.size();
          if (!st && !gathered.empty()) {
            if (txli__AllocBlock(gathered.size(), sizeof(int32_t), &poly.polygon_pnts))
              st = txli__NoWorkArray();
            else
              memcpy(poly.polygon_pnts, gathered.data(), gathered.size() * sizeof(int32_t));
          }
          gathered.clear();
        });
  }
  txli__FreePolyline(&pd);
  if (st) {
    txli__FreePolygons(polys, num_polygons, __LINE__);
    txli__FreeBlock(parms, __LINE__);
    txli__FreeBlock(points, __LINE__);
    return st;
  }
  return gcr_PolyShell(flags & GCR_NO_CHECK, pd.owner, (int)num_points, points, parms,
                       (int)num_polygons, polys, model, out);
}

/* ---- Smoothed and Bezier meshes ------------------------------------------------------ */

/* The control net of a B-spline surface over the frame control vertices:
** the k-th (k = i N + j) is column i of row j; closed directions repeat
** their first p columns or rows.  The net and both knot vectors are made
** here and handed to the surface constructor. */
static MSG_ID txli__FrameSurface(int flags, MDA_PTR record, int model, bool bezier, MDA_PTR *out)
{
  *out = MDA_NULL_PTR;
  txli__PolyData pd;
  MSG_ID st = txli__ReadPolyline(record, &pd);
  if (st) return st;
  const std::vector<const double *> frame = txli__FramePoints(pd);
  st = txli__MeshCounts(pd, (int64_t)frame.size());
  if (st) {
    txli__FreePolyline(&pd);
    return st;
  }
  const int m = pd.m_count, n = pd.n_count;
  const bool closed_m = !bezier && pd.closed, closed_n = !bezier && pd.closed_n;
  /* Degrees outside what the library takes are its to refuse; they size
  ** no closure here. */
  const int pu = bezier ? m - 1 : pd.fit, pv = bezier ? n - 1 : pd.fit;
  const int wrap = pd.fit >= 0 && pd.fit <= 30 ? pd.fit : 0;
  const int64_t u = (int64_t)m + (closed_m ? wrap : 0), v = (int64_t)n + (closed_n ? wrap : 0);
  /* An open direction of a B-spline needs an order of points; fewer would
  ** make a surface without a single span. */
  if (!bezier && wrap >= 1 && ((!closed_m && m < wrap + 1) || (!closed_n && n < wrap + 1))) {
    txli__FreePolyline(&pd);
    return txli__TooFewVertices();
  }
  double **net = nullptr, *uk = nullptr, *vk = nullptr;
  st = txli__AllocNet(v, u, 4, &net);
  if (!st && pu >= 0 && pu <= 30) st = txli__AllocBlock((size_t)(u + pu + 1), sizeof(double), &uk);
  if (!st && pv >= 0 && pv <= 30) st = txli__AllocBlock((size_t)(v + pv + 1), sizeof(double), &vk);
  if (st) {
    txli__FreePolyline(&pd);
    txli__FreeNet(net, __LINE__);
    txli__FreeBlock(uk, __LINE__);
    return st;
  }
  for (int64_t k = 0; k < (int64_t)m * n; k++) {
    double *q = net[k % n] + 4 * (k / n);
    memcpy(q, frame[k], 3 * sizeof(double));
    q[3] = 1.0;
  }
  txli__FreePolyline(&pd);
  if (closed_m)
    for (int j = 0; j < n; j++)
      for (int64_t i = m; i < u; i++) memcpy(net[j] + 4 * i, net[j] + 4 * (i - m), 4 * sizeof(double));
  if (closed_n)
    for (int64_t j = n; j < v; j++) memcpy(net[j], net[j - n], 4 * sizeof(double) * (size_t)u);
  double ub[2] = {0.0, 1.0}, vb[2] = {0.0, 1.0};
  if (bezier) {
    /* One span each way: M zeros and M ones, N zeros and N ones. */
    for (int i = 0; uk && i < 2 * m; i++) uk[i] = i < m ? 0.0 : 1.0;
    for (int j = 0; vk && j < 2 * n; j++) vk[j] = j < n ? 0.0 : 1.0;
  } else {
    if (uk) txli__UniformKnots((int)u, pu, closed_m, uk);
    if (vk) txli__UniformKnots((int)v, pv, closed_n, vk);
    ub[1] = (double)(u - pu);
    vb[1] = (double)(v - pv);
  }
  return gcr_NurbSurf(flags & GCR_NO_CHECK, pd.owner, pu, pv, 0, (int)u, (int)v, net, uk, vk, ub, vb,
                      model, out);
}

MSG_ID txli__ConvertSmoothMesh(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  return txli__FrameSurface(flags, record, model, false, out);
}

MSG_ID txli__ConvertBezierMesh(int flags, MDA_PTR record, int model, MDA_PTR *out)
{
  return txli__FrameSurface(flags, record, model, true, out);
}
