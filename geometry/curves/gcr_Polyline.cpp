/*
** gcr_Polyline.cpp -- makes a polyline from a block of points it takes
** over: its plane, whether it lies in z = 0, and whether it closes.
*/
#include <cmath>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

static void gcr__PolylineFlags(gdx_polyline *p) {
  const int n = p->num_of_pnts;
  const gdx_point *P = p->points;
  const double tol = COPLANAR_TOL;
  for (int i = 0; i < 3; i++) p->plane_normal[i] = 0.0;
  if (n < 3) {
    p->planar = 0;
    p->closed = 0;
    p->xy_planar = std::fabs(P[0][2]) < tol && (n == 1 || std::fabs(P[1][2] - P[0][2]) < tol);
    return;
  }
  double normal[3] = {0.0, 0.0, 0.0}, offset = 0.0;
  const int fit = mth_PlaneOfPoints(MTH_F_WRITEPLANE, &P[0][0], n, tol, normal, &offset);
  p->planar = fit >= 1;
  /* -2: every point in z = 0 without spanning the plane (a straight
  ** polyline there): xy-planar all the same. */
  p->xy_planar = fit == 2 || fit == -2 || (p->planar && std::fabs(offset) < tol);
  if (p->xy_planar) {
    p->plane_normal[2] = 1.0;
  } else {
    for (int i = 0; i < 3; i++) p->plane_normal[i] = normal[i];
  }
  p->closed = mth_Distance(3, P[0], P[n - 1]) < MODEL_SPACE_PNT_TOL;
}

MSG_ID gcr_Polyline(int flags, MDA_PTR owner, int n, gdx_point *points, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (!st && !(flags & GCR_NO_CHECK) && n < 1) st = gcr__Error(GCR_POLY_NUM_OF_PNTS);
  uint32_t size = 0;
  if (!st && (!points || n < 1 || mda_GetMemorySize(MDA_MEMSIZE_PLAIN, points, &size) != 0 ||
              (size_t)size < (size_t)n * sizeof(gdx_point) ||
              !gcr__Finite(3 * n, &points[0][0])))
    st = gcr__Error(GCR_INVALID_ARG);
  void *rec = nullptr;
  if (!st) st = gcr__NewRecord(model, GDX_POLYLINE, &rec);
  if (st) {
    if (points) mda_FreeMemory(0, points);
    return st;
  }
  gdx_polyline *p = (gdx_polyline *)rec;
  if ((st = mda_AddMemory(0, p, points, &p->points))) {
    mda_FreeMemory(0, points);
    gcr__Discard(p, "gcr_Polyline", __LINE__);
    return st;
  }
  p->num_of_pnts = n;
  gcr__PolylineFlags(p);
  return gcr__Store(0, p, owner, out, "gcr_Polyline", __LINE__);
}
