/*
** gdx_GetSurfaceDegenerateSides.cpp -- which sides of a surface's
** parameter rectangle collapse to one point (a sphere's poles, a cone's
** apex): each side's midpoint and end compared with its start.
*/
#include <cmath>

#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__GetSurfaceDegenerateSides(int, const void *surface, int *sides) {
  *sides = 0;
  double r[4];
  MSG_ID st = gdx__GetSurfaceParmRange(0, surface, r);
  if (st) return st;
  /* An unbounded side is no point. */
  if (!gcr__Finite(4, r) || std::fabs(r[0]) == DBL_MAX || std::fabs(r[1]) == DBL_MAX ||
      std::fabs(r[2]) == DBL_MAX || std::fabs(r[3]) == DBL_MAX)
    return 0;
  /* Corners counter-clockwise from (u0, v0); side k runs from corner k to
  ** corner k + 1, its bit 1 << k (v = v0, u = u1, v = v1, u = u0). */
  const double corner[5][2] = {{r[0], r[2]}, {r[1], r[2]}, {r[1], r[3]}, {r[0], r[3]}, {r[0], r[2]}};
  double start[3];
  if ((st = gdx__EvalSurfacePnt(0, surface, corner[0][0], corner[0][1], start))) return st;
  int found = 0;
  for (int k = 0; k < 4; k++) {
    double mid[3], end[3];
    if ((st = gdx__EvalSurfacePnt(0, surface, (corner[k][0] + corner[k + 1][0]) / 2,
                                  (corner[k][1] + corner[k + 1][1]) / 2, mid)) ||
        (st = gdx__EvalSurfacePnt(0, surface, corner[k + 1][0], corner[k + 1][1], end)))
      return st;
    if (mth_Distance(3, mid, start) <= MODEL_SPACE_PNT_TOL && mth_Distance(3, end, start) <= MODEL_SPACE_PNT_TOL)
      found |= 1 << k;
    for (int c = 0; c < 3; c++) start[c] = end[c];
  }
  *sides = found;
  return 0;
}

MSG_ID gdx_GetSurfaceDegenerateSides(int flags, MDA_PTR surface, int *sides) {
  if (!sides) return gdx__Error(GDX_BADDATA);
  *sides = 0;
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_GetSurfaceDegenerateSides", __LINE__,
                         [&](void *rec) { return gdx__GetSurfaceDegenerateSides(flags, rec, sides); });
}
