/*
** gdx__NurbToPolyline.cpp -- a degree-1 or straight NURB curve as a
** polyline: its control points, each run of collinear ones reduced to its
** ends.
*/
#include <array>
#include <vector>

#include "geometry/convert/gdx_convert.h"
#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

// Accepts a non-rational curve of degree 1, or a higher degree one that gdx__NurbIsStraight
// confirms, and thins its control points in one pass before copying them into a new record. A
// rational curve of degree 1 is refused, so gdx__NurbRecToGeneral divides out the weights before
// calling here.
MSG_ID gdx__NurbRecToPolyline(int flags, int model, const gdx_nurb_curve *c, void *out) {
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (!((c->degree == 1 && !c->rational) || (c->degree > 1 && gdx__NurbIsStraight(c))))
    return gdx__Error(GDX_NURBNOTPOLYLINE);
  const int n = c->num_of_ctrl_pts, dim = c->xy_planar ? 2 : 3;
  std::vector<std::array<double, 3>> kept;
  try {
    kept.reserve(n);
    for (int i = 0; i < n; i++) {
      std::array<double, 3> P;
      gdx__NurbCtrlPnt3D(c, i, P.data());
      const size_t k = kept.size();
      // The newest point replaces the last kept one while the direction holds: (0,0), (1,0),
      // (2,0), (2,1) leaves (0,0), (2,0), (2,1).
      if (k >= 2 && mth_CollinearByAngle(dim, COLLINEAR_TOL, kept[k - 2].data(), kept[k - 1].data(), P.data()))
        kept[k - 1] = P;
      else
        kept.push_back(P);
    }
  } catch (...) {
    return gdx__NoMemory();
  }
  // Two coincident points shrink to one, so the record may hold a single point.
  if (kept.size() == 2 && mth_Distance(dim, kept[0].data(), kept[1].data()) <= ZERO_TOL) kept.pop_back();
  void *rec;
  if ((st = gdx__NewCurveRecord(model, GDX_POLYLINE, &rec))) return st;
  gdx_polyline *pl = (gdx_polyline *)rec;
  const int np = (int)kept.size();
  if ((st = gdx__RecordBlock(pl, sizeof(gdx_point) * (size_t)np, &pl->points))) {
    gdx__FreeRecord(pl);
    return st;
  }
  pl->num_of_pnts = np;
  for (int i = 0; i < np; i++)
    for (int d = 0; d < 3; d++) pl->points[i][d] = kept[i][d];
  // Fewer than three points enclose nothing and fix no plane, so both flags are cleared whatever
  // the curve says.
  pl->planar = np >= 3 ? c->planar : 0;
  pl->closed = np >= 3 ? c->closed : 0;
  pl->xy_planar = c->xy_planar;
  for (int d = 0; d < 3; d++) pl->plane_normal[d] = pl->planar ? c->plane_normal[d] : 0.0;
  return gdx__HandOver(flags & GDX__STORE, pl, c->hdr.owner, out);
}

MSG_ID gdx__NurbToPolyline(int flags, int model, MDA_PTR nurb, void *out) {
  return gdx__WithLocked(nurb, GDX_ENTITYNOTCURVE, "gdx__NurbToPolyline", __LINE__, [&](void *rec) {
    return gdx__NurbRecToPolyline(flags, model, (const gdx_nurb_curve *)rec, out);
  });
}
